/*
 * Lower-cases UTF-8 text: pure ASCII byte by byte, anything else through ICU's root-locale full
 * case mapping, which may turn one character into several.
 */
#include "fast_import/unicode_lower.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

void append_lower_text(std::string& out, std::string_view utf8) {
  // A byte at or above 0x80 starts or continues a multi-byte sequence, so only text with none of
  // them may skip ICU.
  bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char c : utf8) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
    return;
  }
  // The root locale gives the language-independent mapping that JavaScript uses.
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  text.toUTF8String(out);
}

std::string lower_text(std::string_view utf8) {
  std::string out;
  // Enough room for the ASCII path; ICU output may grow past it.
  out.reserve(utf8.size());
  append_lower_text(out, utf8);
  return out;
}
