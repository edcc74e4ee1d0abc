// The text of an import file from its bytes, read as the page reads one: UTF-16 after its
// byte-order mark, valid UTF-8 as UTF-8, anything else as Windows-1252 (the code page of every
// bank file that is not UTF-8). NUL characters are dropped: no field of a bank file holds one.
#pragma once

#include <string>

// The bytes as UTF-8 text by the rule above; a lone surrogate or odd last byte of UTF-16 becomes
// U+FFFD, as the page's decoder makes it.
std::string qif_text_from_bytes(std::string bytes);
