/*
 * Collects from the lower-cased payee each non-ASCII letter or digit whose script is not Latin,
 * copying its UTF-8 bytes in order: "Café Москва" gives "москва".
 */
#include "fast_import/payee_letters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "fast_import/unicode_lower.h"

std::string other_script_letters(std::string_view payee) {
  std::string letters;
  std::string lower = lower_text(payee);
  const char* s = lower.data();
  const auto length = static_cast<std::int32_t>(lower.size());
  for (std::int32_t at = 0; at < length;) {
    std::int32_t start = at;
    UChar32 c;
    U8_NEXT(s, at, length, c);
    // U8_NEXT gives a negative code point for ill-formed UTF-8, which this test skips.
    if (c < 0x80 || !(u_isalpha(c) || u_isdigit(c))) continue;
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(c, &status) == USCRIPT_LATIN) continue;
    letters.append(s + start, static_cast<std::size_t>(at - start));
  }
  return letters;
}
