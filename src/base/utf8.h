#pragma once

#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8, each ill-formed sequence replaced by U+FFFD, so that any bytes can
// travel in JSON; valid UTF-8 comes back unchanged.
std::string lossy_utf8(std::string_view bytes);
