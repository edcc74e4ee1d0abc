// Quoting for the few texts the host splices into statement texts itself.
#pragma once

#include <string>
#include <string_view>

// A text as an SQL string literal: in single quotes, inner single quotes doubled.
std::string sql_quote(std::string_view text);
// A name in double quotes, inner double quotes doubled.
std::string quoted_name(std::string_view name);
