// Names as the books compare them. Every lookup of an account, category, payee, security or tag,
// on every road, compares the names' keys: the full Unicode case folding of the canonically
// decomposed text, a dot above on an i dropped (so İ, I and i are one letter, and the dotless ı is
// another), composed again (NFC). The page computes the same key (ui/src/core/nameKey.ts); SQL
// reaches this one as name_key(X) (base/name_key_function.h). Stored names keep their spelling; a
// new name is stored in NFC.
#pragma once

#include <string>
#include <string_view>

std::string name_key(std::string_view utf8);

// The text in NFC, the form in which new names are stored.
std::string nfc_text(std::string_view utf8);
