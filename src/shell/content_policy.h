// The content-security policy the asset server sends with every response.
#pragma once

#include <span>
#include <string>
#include <string_view>

// The configured policy with the scripts' hashes added to its script sources: to "script-src"
// when it has one, else to a new "script-src" holding the "default-src" sources it falls back on.
std::string served_policy(std::string_view configured, std::span<const std::string_view> script_hashes);
