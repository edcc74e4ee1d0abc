/*
 * Wraps the SQLite C calls the host needs into helpers that return either a value or SQLite's
 * error text, built by sqlite_error. Each prepared statement is held in a Statement, so it is
 * finalised on every return path, early failures included. run_script walks one text statement by
 * statement, following the tail pointer SQLite hands back. The query helpers prepare a single
 * statement, step it and read column 0 (and column 1 for schema rows).
 */
#include "base/statement.h"

#include "base/file_hold.h"
#include "base/quoted_text.h"

// SQLite echoes a piece of the statement in some messages, which may be the page's statement of
// many megabytes. Of a commit that the data file's watch refused it says only "constraint failed".
std::string sqlite_error(sqlite3* db) {
  // The commit-hook refusal is recognised by its extended code, because its message alone cannot
  // be told apart from other constraint failures.
  if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_COMMITHOOK) return kHeldFileGone;
  return short_engine_text(sqlite3_errmsg(db));
}

std::expected<Statement, std::string> prepare_statement(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // No tail pointer is asked for, so only the first statement of `sql` is compiled and anything
  // after it is ignored.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    // On failure `raw` may be null, and finalising a null statement does nothing.
    sqlite3_finalize(raw);
    return std::unexpected(sqlite_error(db));
  }
  // For a text of only blanks and comments SQLite gives no statement, so the Statement returned
  // here holds null.
  return Statement(raw);
}

std::string column_text(sqlite3_stmt* stmt, int column) { return std::string(column_text_view(stmt, column)); }

std::string_view column_text_view(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

SqlDone run_script(sqlite3* db, std::string_view sql, GuardState* guard) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  // A zero byte ends the script, as it does for sqlite3_exec: with "SELECT 1;\0DROP…" only the
  // first statement runs.
  while (next < end && *next != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The authorizer sees the rest of the text from this statement on, which is the shape
    // GuardState::compiling expects.
    CompilingScope compiling(guard, std::string_view(next, static_cast<std::size_t>(end - next)));
    if (sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::unexpected(sqlite_error(db));
    }
    Statement stmt(raw);
    // A piece holding only a comment, such as a trailing "; -- end", prepares to null; nothing
    // runs, but tail still moves past it.
    if (stmt) {
      const int rc = sqlite3_step(stmt.get());
      // SQLITE_ROW counts as success, because each statement is stepped once and the rows of a
      // SELECT are never read.
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
    }
    next = tail;
  }
  return {};
}

SqlDone step_to_end(sqlite3* db, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) == SQLITE_DONE) {
    sqlite3_reset(stmt);
    return {};
  }
  // The message is read before the reset.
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
  // On a failure midway, the ids already gathered are dropped and only the error is returned.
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
  // When there is no row the result is 0, and sqlite3_column_int64 also turns NULL into 0: "SELECT
  // NULL" gives 0.
  return *row ? sqlite3_column_int64(stmt->get(), 0) : 0;
}

std::expected<std::optional<std::string>, std::string> query_text(sqlite3* db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = first_row(db, stmt->get());
  if (!row) return std::unexpected(row.error());
  // The type is checked here because column_text would give "" for NULL, which could not be told
  // apart from empty text.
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
  // COALESCE turns the NULL that MAX gives over an empty table into 0.
  return query_int(db, "SELECT COALESCE(MAX(id), 0) FROM " + std::string(table));
}
