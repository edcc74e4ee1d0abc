// SQLite's own LIKE and GLOB compare their pattern afresh from many places of a text, so one call
// over a long text runs for seconds in a single engine step, and a statement that makes many such
// calls in one row runs on long past its time limit, which SQLite looks at only between steps.
// These match as SQLite's own do, same answers and errors, and look at the statement's deadline
// (base/statement_deadline.h) as they go: a call past its time fails as interrupted.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

// Puts these in place of the built-in like() and glob() on the connection, before it runs statements.
std::expected<void, std::string> use_stoppable_patterns(sqlite3* db);
