// A prepared SQLite statement owned by its handle, and the few reads the data-file code needs.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares one statement; the error is SQLite's message.
std::expected<Statement, std::string> prepare_statement(sqlite3* db, std::string_view sql);

// The column's value as text (empty for NULL).
std::string column_text(sqlite3_stmt* stmt, int column);
// The same without a copy, valid until the statement steps again.
std::string_view column_text_view(sqlite3_stmt* stmt, int column);
