/*
 * Checks UTF-8 by stepping over ASCII bytes and reading every other sequence with utf8_sequence;
 * lossy_utf8 rebuilds ill-formed text through ICU.
 */
#include "base/utf8.h"

#include <unicode/unistr.h>

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    Utf8Sequence sequence = utf8_sequence(s, i);
    if (!sequence.well_formed) return false;
    i = sequence.end;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  // Valid bytes come back as they are, with no ICU round trip.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(text);
  return text;
}
