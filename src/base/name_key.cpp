#include "base/name_key.h"

#include <algorithm>
#include <cstdint>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/ascii_case.h"

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString unicode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// ICU's normalizers are built once and never fail after that; without its data the text stays as it is.
icu::UnicodeString normalized(const icu::UnicodeString& text, bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* form =
      composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString out = form->normalize(text, status);
  return U_FAILURE(status) ? text : out;
}

// What a folded character is read as in a name: the dotless ı as i, the spaces other than U+0020
// as a space, the zero-width space, word joiner, zero-width no-break space and soft hyphen as
// nothing; -1 for a character read as itself. The page reads the same (ui/src/core/nameKey.ts).
int read_as(char16_t c) {
  switch (c) {
    case u'\u0131': return u'i';
    case u'\u00a0': case u'\u1680': case u'\u202f': case u'\u205f': case u'\u3000': return u' ';
    case u'\u00ad': case u'\u200b': case u'\u2060': case u'\ufeff': return 0;
    default: return c >= u'\u2000' && c <= u'\u200a' ? u' ' : -1;
  }
}

icu::UnicodeString read_as_in_names(const icu::UnicodeString& text) {
  icu::UnicodeString out;
  for (std::int32_t i = 0; i < text.length(); ++i) {
    char16_t c = text.charAt(i);
    int read = read_as(c);
    if (read < 0)
      out.append(c);
    else if (read > 0)
      out.append(static_cast<char16_t>(read));
  }
  return out;
}

}  // namespace

std::string name_key(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  icu::UnicodeString folded = normalized(unicode(text), false);
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  folded = read_as_in_names(folded);
  folded.findAndReplace(icu::UnicodeString(u"i\u0307"), icu::UnicodeString(u"i"));
  return utf8(normalized(folded, true));
}

std::string nfc_text(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return utf8(normalized(unicode(text), true));
}
