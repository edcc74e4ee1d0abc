/*
 * Measures and strips white space in UTF-8 text. space_length_at reads one character forward from
 * a byte, and space_length_before finds one that ends at a byte by trying 1, 2, then 3 bytes back.
 * The trims step over whole characters, so a cut never splits a multibyte sequence.
 */
#include "fast_import/text_space.h"

namespace {

bool is_space_code_point(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Decodes the (valid UTF-8) character of the given byte length at pos.
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  if (length == 2) return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
  // Worked example: the bytes C2 A0 give ((0xC2 & 0x1F) << 6) | (0xA0 & 0x3F) = 0x80 | 0x20 =
  // 0xA0.
  return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
}

}  // namespace

std::size_t space_length_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return is_space_code_point(lead) ? 1 : 0;
  // Every non-ASCII space is two (U+00A0) or three bytes long.
  std::size_t length = lead >= 0xE0 ? 3 : 2;
  // Only these lead bytes can begin a non-ASCII space here. The bounds check keeps decode_at from
  // reading past a truncated tail.
  if ((lead != 0xC2 && lead != 0xE1 && lead != 0xE2 && lead != 0xE3 && lead != 0xEF) || pos + length > text.size())
    return 0;
  return is_space_code_point(decode_at(text, pos, length)) ? length : 0;
}

std::size_t space_length_before(std::string_view text, std::size_t end) {
  if (end == 0) return 0;
  if (static_cast<unsigned char>(text[end - 1]) < 0x80) return space_length_at(text, end - 1);
  for (std::size_t length : {2u, 3u})
    if (end >= length && space_length_at(text, end - length) == length) return length;
  return 0;
}

namespace {

bool is_plain_ascii_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x80;
}

}  // namespace

std::string_view trim_start(std::string_view text) {
  // A printable ASCII first byte cannot be space, so the text comes back unscanned.
  if (text.empty() || is_plain_ascii_byte(text.front())) return text;
  std::size_t pos = 0;
  while (std::size_t n = space_length_at(text, pos)) pos += n;
  return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
  if (text.empty() || is_plain_ascii_byte(text.back())) return text;
  std::size_t end = text.size();
  while (std::size_t n = space_length_before(text, end)) end -= n;
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }
