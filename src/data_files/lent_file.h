// Reading the database file that a connection of ours has open, through a second connection that
// borrows the first one's open file: exactly that file is read, whatever its path names by now,
// without a lock, and without SQLite making or changing anything beside it (no journal, WAL or WAL
// index). The first connection must outlive the reader and must not have read the file itself.
#pragma once

#include <expected>

#include <sqlite3.h>

#include "base/connection.h"

// The main database file of `db` as SQLite has it open, or null.
sqlite3_file* open_file_of(sqlite3* db);

// A read-only connection that reads `file` (as open_file_of gives it) and nothing else, or SQLite's
// result code.
std::expected<SqliteHandle, int> open_reader_of(sqlite3_file* file);
