// Reading a QIF file into text (file_text.h says how its bytes are read).
#pragma once

#include <expected>
#include <string>

#include "fast_import/file_text.h"
#include "fast_import/qif_parse.h"

// The refusal for a path that names no regular file (a folder, a FIFO, a device).
std::string not_a_regular_file(const std::string& path);
// Fails with the refusal above unless the path names a regular file (links are followed).
std::expected<void, std::string> check_regular_file(const std::string& path);
// The whole file as UTF-8 text (qif_text_from_bytes), or the operating system's error text, or
// the refusal of a text larger than an import takes.
std::expected<ImportFileText, std::string> read_qif_text(const std::string& path);
// The refusal of a text with lines but no header line among them, in the page's words: no text at
// all when it holds controls that no text file of a bank or a finance program holds.
std::string not_qif_text(std::string_view text);
// The file's text parsed, the warnings of reading its bytes before the parser's; refused (above)
// when it has lines but no header line, so that no road answers it as an import of nothing.
std::expected<ParsedQif, std::string> parse_qif_file(ImportFileText file, QifDateOrder order);
