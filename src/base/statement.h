// The host's one set of SQLite statement helpers: a prepared statement owned by its handle, the
// reads of its columns, a script runner and the small single-value queries every layer needs.
// Errors are SQLite's own message, with what it echoes of a statement cut short.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "base/statement_policy.h"

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

using SqlDone = std::expected<void, std::string>;

std::string sqlite_error(sqlite3* db);

// Prepares one statement.
std::expected<Statement, std::string> prepare_statement(sqlite3* db, std::string_view sql);

// The column's value as text (empty for NULL).
std::string column_text(sqlite3_stmt* stmt, int column);
// The same without a copy, valid until the statement steps again.
std::string_view column_text_view(sqlite3_stmt* stmt, int column);

// Runs every statement of the text in order, each stepped once (rows are not read). The text
// ends at its first zero byte, as for sqlite3_exec. The first failure stops the script; what
// ran before it stays done. With `guard`, the page's text is shown to its authorizer while
// SQLite compiles each statement.
SqlDone run_script(sqlite3* db, std::string_view sql, GuardState* guard = nullptr);

// Steps a bound statement to its end and resets it (its bindings stay).
SqlDone step_to_end(sqlite3* db, sqlite3_stmt* stmt);

// The first column of every row, as integers.
std::expected<std::vector<std::int64_t>, std::string> query_ids(sqlite3* db, std::string_view sql);

// The first column of the first row as an integer (NULL and no row give 0).
std::expected<std::int64_t, std::string> query_int(sqlite3* db, std::string_view sql);
// The first column of the first row as text; none for NULL or no row.
std::expected<std::optional<std::string>, std::string> query_text(sqlite3* db, std::string_view sql);

struct SchemaObject {
  std::string name;
  std::string sql;
};
// The (name, sql) rows of a query over sqlite_master, in the order SQLite gives them.
std::expected<std::vector<SchemaObject>, std::string> query_schema_objects(sqlite3* db, std::string_view sql);

// "SELECT COALESCE(MAX(id), 0) FROM {table}".
std::expected<std::int64_t, std::string> max_id(sqlite3* db, std::string_view table);
