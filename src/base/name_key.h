// Names as the books compare them. Every lookup of an account, category, payee, security or tag,
// on every road, compares the names' keys: the full Unicode case folding of the canonically
// decomposed text, a dot above on an i dropped and the dotless ı read as i (so İ, I, ı and i are one
// letter, as a Turkish name in capitals is the same name), every other space as a space and the
// zero-width characters dropped (a name pasted from a web page looks as typed), composed again
// (NFC). The page computes the same key (ui/src/core/nameKey.ts); SQL reaches this one as
// name_key(X) (base/name_key_function.h). Stored names keep their spelling; a new name is stored in
// NFC.
#pragma once

#include <string>
#include <string_view>

std::string name_key(std::string_view utf8);

// The text in NFC, the form in which new names are stored.
std::string nfc_text(std::string_view utf8);
