// Settings that the import commit and the native benchmark read from the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An optional "+" then one or more decimal digits, fitting in 64 bits; anything else is none.
std::optional<std::uint64_t> parse_env_number(std::string_view text);
// The variable read through parse_env_number; unset or not valid UTF-8 is none.
std::optional<std::uint64_t> env_number(const char* name);
