// SQLite's quick integrity check, as every reader of a data file or backup runs it.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include <sqlite3.h>

// The first column of the first row of "PRAGMA quick_check" ("ok" for a sound file); nothing
// when it gives no row; SQLite's message when it cannot be prepared or run.
std::expected<std::optional<std::string>, std::string> quick_check_first_row(sqlite3* db);
