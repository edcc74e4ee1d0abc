// SQLite's own printf and format spend time on each conversion in proportion to its width or
// precision even once the answer has passed the connection's length limit, so one call of a
// hostile format runs for hours in a single engine step, out of reach of the statement time
// limit, which is looked at between steps. These walk the format first for an upper bound of what
// it would write; past the connection's length limit they answer "too big" at once, as the engine
// does for a too-large value. Otherwise SQLite's own function formats the same arguments on a
// private connection and its answer, value and type or error, is the answer.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

// Puts the bounded printf and format in front of the built-ins on the connection, before it runs
// statements.
std::expected<void, std::string> use_bounded_printf(sqlite3* db);
