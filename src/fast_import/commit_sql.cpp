/*
 * Thin helpers over the SQLite C API for running scripts, stepping bound statements and reading
 * single values, id lists and schema rows, plus quoting of spliced literals and names. Each reader
 * prepares its own statement, and each failure turns into SQLite's message text.
 */
#include "fast_import/commit_sql.h"

#include <fmt/format.h>

#include "data_files/statement.h"

std::string sqlite_error(sqlite3* db) { return sqlite3_errmsg(db); }

SqlDone exec_sql(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  // SQLite allocates the message, so it is copied and then released with sqlite3_free. Without
  // one, the connection's message is used.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite_error(db);
  sqlite3_free(message);
  return std::unexpected(std::move(text));
}

// The statement is reset on both paths, with the error read first, so the same statement can be
// bound and stepped again.
SqlDone step_to_end(sqlite3* db, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) == SQLITE_DONE) {
    sqlite3_reset(stmt);
    return {};
  }
  std::string error = sqlite_error(db);
  sqlite3_reset(stmt);
  return std::unexpected(std::move(error));
}

std::expected<std::vector<std::int64_t>, std::string> query_ids(sqlite3* db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::int64_t> ids;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt->get(), 0));
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  return ids;
}

namespace {

// Steps the statement to its first row; false when it has none.
std::expected<bool, std::string> first_row(sqlite3* db, sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(sqlite_error(db));
}

}  // namespace

std::expected<std::int64_t, std::string> query_int(sqlite3* db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = first_row(db, stmt->get());
  if (!row) return std::unexpected(row.error());
  // A NULL first column also reads as 0 through sqlite3_column_int64.
  return *row ? sqlite3_column_int64(stmt->get(), 0) : 0;
}

std::expected<std::optional<std::string>, std::string> query_text(sqlite3* db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = first_row(db, stmt->get());
  if (!row) return std::unexpected(row.error());
  // NULL is found from the column type, because the text of NULL could not be told apart from a
  // real value.
  if (!*row || sqlite3_column_type(stmt->get(), 0) == SQLITE_NULL) return std::optional<std::string>();
  return column_text(stmt->get(), 0);
}

std::expected<std::vector<SchemaObject>, std::string> query_schema_objects(sqlite3* db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<SchemaObject> objects;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW)
    objects.push_back({column_text(stmt->get(), 0), column_text(stmt->get(), 1)});
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  return objects;
}

std::expected<std::int64_t, std::string> max_id(sqlite3* db, std::string_view table) {
  // The table name is spliced into the text as given.
  return query_int(db, fmt::format("SELECT COALESCE(MAX(id), 0) FROM {}", table));
}

namespace {

// With a single quote, "it's" becomes 'it''s'; with a double quote, a"b becomes "a""b".
std::string enclosed(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

}  // namespace

std::string sql_quote(std::string_view text) { return enclosed(text, '\''); }

std::string quoted_name(std::string_view name) { return enclosed(name, '"'); }
