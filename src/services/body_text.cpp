/*
 * Decodes the bytes through ICU's UTF-16 form and back, which replaces each ill-formed UTF-8
 * sequence.
 */
#include "services/body_text.h"

#include <unicode/unistr.h>

std::string body_text(std::string_view bytes) {
  std::string text;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(text);
  return text;
}
