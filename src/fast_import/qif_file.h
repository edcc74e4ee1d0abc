// Reading a QIF file into text: UTF-8 when the whole file is valid UTF-8, otherwise Latin-1.
#pragma once

#include <expected>
#include <string>

// The refusal for a path that names no regular file (a folder, a FIFO, a device).
std::string not_a_regular_file(const std::string& path);
// Fails with the refusal above unless the path names a regular file (links are followed).
std::expected<void, std::string> check_regular_file(const std::string& path);
// The whole file as UTF-8 text, or the operating system's error text.
std::expected<std::string, std::string> read_qif_text(const std::string& path);
