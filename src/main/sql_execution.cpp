/*
 * Runs SQL on a SQLite handle. run_script steps each statement of a script in turn.
 * execute_statement binds JSON parameters to one cached statement and reports the rows changed.
 * in_own_transaction wraps work in BEGIN IMMEDIATE and rolls back on failure.
 */
#include "main/sql_execution.h"

#include "main/sql_params.h"

namespace {

std::unexpected<std::string> sqlite_failure(sqlite3* db) { return std::unexpected(std::string(sqlite3_errmsg(db))); }

}  // namespace

SqlOutcome run_script(sqlite3* db, std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  // SQLite reads a text only up to a zero byte, as sqlite3_exec does.
  while (next < end && *next != '\0') {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return sqlite_failure(db);
    }
    Statement stmt(raw);
    // A tail of only whitespace or comments prepares to a null statement, which is skipped.
    if (stmt) {
      const int rc = sqlite3_step(stmt.get());
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_failure(db);
    }
    next = tail;
  }
  return {};
}

std::expected<std::int64_t, std::string> execute_statement(Connection& conn, std::string_view sql,
                                                           const nlohmann::json& params) {
  auto stmt = conn.cache.take(conn.get(), sql, conn.guard->policy);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(conn.get(), stmt->get(), params); !bound) return std::unexpected(bound.error());
  // An empty statement changes nothing, so it answers 0 after binding.
  if (!stmt->get()) return 0;
  switch (sqlite3_step(stmt->get())) {
    case SQLITE_DONE: return sqlite3_changes64(conn.get());
    case SQLITE_ROW: return std::unexpected(std::string("Execute returned results - did you mean to call query?"));
    default: return sqlite_failure(conn.get());
  }
}

SqlOutcome in_own_transaction(sqlite3* db, const std::function<SqlOutcome()>& work) {
  // IMMEDIATE takes the write lock at once, so a busy writer shows up here rather than inside
  // work.
  if (auto begun = run_script(db, "BEGIN IMMEDIATE"); !begun) return begun;
  auto done = work();
  if (!done) {
    // The ROLLBACK's own result is dropped; the caller sees the work's error.
    run_script(db, "ROLLBACK");
    return done;
  }
  auto committed = run_script(db, "COMMIT");
  // A refused COMMIT (deferred foreign keys, a busy reader) leaves the transaction open.
  if (!committed && !sqlite3_get_autocommit(db)) run_script(db, "ROLLBACK");
  return committed;
}
