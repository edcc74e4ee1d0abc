// The text of an import file from its bytes, read as the page reads one: UTF-16 after its
// byte-order mark; UTF-8 when the bytes are UTF-8, begin with its byte-order mark, or are UTF-8
// but for a few bytes (fewer ill-formed sequences than well-formed multi-byte characters: a stray
// Windows byte pasted into one memo), each ill-formed sequence then replaced by U+FFFD and each
// line holding one named in a warning; otherwise Windows-1252 (the code page of every bank file
// that is not UTF-8; a QIF file declares no character set). NUL characters and the direction
// controls are dropped: no field of a bank file holds one, and a control would turn a name, and the
// text drawn after it, around.
#pragma once

#include <string>
#include <vector>

struct ImportFileText {
  std::string text;
  // Why characters of the file may not read as it meant them, before any reader's warnings.
  std::vector<std::string> warnings;
};

// The bytes as UTF-8 text by the rule above; a lone surrogate or odd last byte of UTF-16 becomes
// U+FFFD, as the page's decoder makes it.
ImportFileText qif_text_from_bytes(std::string bytes);
