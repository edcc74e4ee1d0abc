#include "fast_import/file_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "fast_import/on_threads.h"

namespace {

// The characters of bytes 0x80-0x9F in Windows-1252; its five unassigned bytes keep their own
// code point, as the page's decoder keeps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    append_utf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
  }
  return out;
}

// The code units after the two-byte byte-order mark.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  auto unit = [&](std::size_t at) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    bool high = c >= 0xD800 && c < 0xDC00;
    if (high && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  if (at < bytes.size()) append_utf8(out, kReplacement);
  return out;
}

// Texts from this size on are checked on several threads.
constexpr std::size_t kParallelCheckBytes = 1 << 20;

// UTF-8 is self-synchronising: cut before any byte that does not continue a character, each
// piece is valid exactly when the whole is.
bool is_valid_utf8_in_pieces(std::string_view bytes) {
  unsigned pieces = import_threads();
  if (bytes.size() < kParallelCheckBytes || pieces == 1) return is_valid_utf8(bytes);
  std::vector<std::size_t> cuts{0};
  for (unsigned i = 1; i < pieces; ++i) {
    std::size_t cut = std::max(bytes.size() * i / pieces, cuts.back());
    while (cut < bytes.size() && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) ++cut;
    cuts.push_back(cut);
  }
  cuts.push_back(bytes.size());
  std::vector<char> valid(pieces);
  on_threads(pieces, [&](std::size_t i) { valid[i] = is_valid_utf8(bytes.substr(cuts[i], cuts[i + 1] - cuts[i])); });
  return std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; });
}

std::string decode(std::string bytes) {
  std::string_view view = bytes;
  if (view.starts_with("\xFF\xFE")) return utf16_to_utf8(view, false);
  if (view.starts_with("\xFE\xFF")) return utf16_to_utf8(view, true);
  if (is_valid_utf8_in_pieces(view)) return bytes;
  return windows1252_to_utf8(view);
}

}  // namespace

std::string qif_text_from_bytes(std::string bytes) {
  std::string text = decode(std::move(bytes));
  if (std::memchr(text.data(), '\0', text.size())) std::erase(text, '\0');
  return text;
}
