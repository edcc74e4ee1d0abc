/*
 * Runs one guarded statement through the connection's cache, and wraps work in a transaction when
 * none is open. Callers choose whether work joins the page's open transaction or gets one of its
 * own.
 */
#include "commands/sql_execution.h"

#include "commands/sql_params.h"

std::expected<std::int64_t, std::string> execute_statement(Connection& conn, std::string_view sql,
                                                           const nlohmann::json& params) {
  auto stmt = conn.cache.take(conn.get(), sql, *conn.guard);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(conn.get(), stmt->get(), params); !bound) return std::unexpected(bound.error());
  // A null handle has nothing to run: it changes no rows and answers 0.
  if (!stmt->get()) return 0;
  switch (sqlite3_step(stmt->get())) {
    case SQLITE_DONE: return sqlite3_changes64(conn.get());
    case SQLITE_ROW: return std::unexpected(std::string("Execute returned results - did you mean to call query?"));
    default: return std::unexpected(sqlite_error(conn.get()));
  }
}

SqlDone in_own_transaction(sqlite3* db, const std::function<SqlDone()>& work) {
  // IMMEDIATE takes the write lock at the start, so a busy database fails here, before any work
  // runs.
  if (auto begun = run_script(db, "BEGIN IMMEDIATE"); !begun) return begun;
  auto done = work();
  if (!done) {
    run_script(db, "ROLLBACK");
    return done;
  }
  auto committed = run_script(db, "COMMIT");
  // A refused COMMIT (deferred foreign keys, a busy reader) leaves the transaction open.
  if (!committed && !sqlite3_get_autocommit(db)) run_script(db, "ROLLBACK");
  return committed;
}

SqlDone in_page_or_own_transaction(sqlite3* db, const std::function<SqlDone()>& work) {
  // A nonzero autocommit means no transaction is open.
  return sqlite3_get_autocommit(db) ? in_own_transaction(db, work) : work();
}
