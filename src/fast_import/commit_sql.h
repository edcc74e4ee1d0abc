// The small SQLite reads and writes of the import commit: scripts, single values, (name, sql)
// lists of schema objects, and the quoting of literals and names spliced into statement texts.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

using SqlDone = std::expected<void, std::string>;

std::string sqlite_error(sqlite3* db);

// Runs every statement of the text, reading and dropping their rows; SQLite's message on failure.
SqlDone exec_sql(sqlite3* db, const std::string& sql);

// Steps a bound statement to its end and resets it (its bindings stay); SQLite's message on failure.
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

// A text as an SQL string literal: in single quotes, inner single quotes doubled.
std::string sql_quote(std::string_view text);
// A name in double quotes, inner double quotes doubled.
std::string quoted_name(std::string_view name);
