// Environment variables as text: a variable whose value is not valid UTF-8 counts as unset.
#pragma once

#include <optional>
#include <string>

std::optional<std::string> env_text(const char* name);
