// White space as the import code understands it, found in UTF-8 text: the page's white space
// (its script engine's trim and \s), so that both import roads trim and split a text alike. That
// is Unicode White_Space without U+0085, and with U+FEFF, the byte-order mark that joined files
// leave inside a text.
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
