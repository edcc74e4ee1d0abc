// White space as the import code understands it: the Unicode White_Space characters, found
// in UTF-8 text, so that trimming and splitting agree for ASCII and non-ASCII spaces alike.
#pragma once

#include <cstddef>
#include <string_view>

// Byte length of the white-space character that starts at pos, or 0 when there is none.
std::size_t space_length_at(std::string_view text, std::size_t pos);
// Byte length of the white-space character that ends just before end, or 0 when there is none.
std::size_t space_length_before(std::string_view text, std::size_t end);

std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);
