// Reading a QIF file into text: UTF-8 when the whole file is valid UTF-8, otherwise Latin-1.
#pragma once

#include <expected>
#include <string>

// The refusal for a path that names no regular file (a folder, a FIFO, a device).
std::string not_a_regular_file(const std::string& path);
// Fails with the refusal above unless the path names a regular file (links are followed).
std::expected<void, std::string> check_regular_file(const std::string& path);
// The whole file as UTF-8 text (qif_text_from_bytes), or the operating system's error text, or
// the refusal of a text larger than an import takes.
std::expected<std::string, std::string> read_qif_text(const std::string& path);
// A file's bytes as text: unchanged when they are valid UTF-8, otherwise each byte taken as the
// Latin-1 character of the same value.
std::string qif_text_from_bytes(std::string bytes);
