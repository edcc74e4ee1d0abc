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
// The file's text parsed, the warnings of reading its bytes before the parser's.
ParsedQif parse_qif_file(ImportFileText file, QifDateOrder order);
