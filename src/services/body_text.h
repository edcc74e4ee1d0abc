// An answer's body as text: the page receives it inside a JSON string, which must be UTF-8.
#pragma once

#include <string>
#include <string_view>

// The bytes decoded as UTF-8, each ill-formed sequence replaced by U+FFFD; valid UTF-8 comes
// back unchanged.
std::string body_text(std::string_view bytes);
