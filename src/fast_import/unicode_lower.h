// Full Unicode lower-casing of UTF-8 text, as JavaScript's toLowerCase does it (one character
// may become several), so that the host's fingerprints agree with the page's. Names are compared by
// their keys (base/name_key.h).
#pragma once

#include <string>
#include <string_view>

std::string lower_text(std::string_view utf8);
// Appends the lower-cased text to out.
void append_lower_text(std::string& out, std::string_view utf8);
