// SQLite's quick integrity check, as every reader of a data file or backup runs it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "base/connection.h"

inline constexpr const char* kQuickCheck = "PRAGMA quick_check";

// The first column of the first row of "PRAGMA quick_check" ("ok" for a sound file); nothing
// when it gives no row; SQLite's message when it cannot be prepared or run.
std::expected<std::optional<std::string>, std::string> quick_check_first_row(sqlite3* db);

// What a failed quick check found, as a message quotes it: its first lines, each cut short, and how
// many more there are. SQLite puts every finding of a database in its first row, one per line: a
// damaged file can give thousands.
std::string quick_check_findings(std::string_view first_row);

// Notes that the connection's quick check has just answered "ok".
void mark_quick_check_ok(Connection& conn);

// True while nothing has changed on the connection since its quick check answered "ok": no row
// and no schema. Another check would then read the whole file for the same answer; the page's
// check right after the host's own at open is answered from this. (No other process writes an
// open data file: its lock file keeps them out.)
bool quick_check_still_ok(const Connection& conn);
