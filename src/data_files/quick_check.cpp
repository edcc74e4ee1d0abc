#include "data_files/quick_check.h"

#include "base/statement.h"

namespace {

std::optional<QuickCheckMark> mark_now(const Connection& conn) {
  auto schema = query_int(conn.get(), "PRAGMA schema_version");
  if (!schema) return std::nullopt;
  return QuickCheckMark{sqlite3_total_changes64(conn.get()), *schema};
}

}  // namespace

std::expected<std::optional<std::string>, std::string> quick_check_first_row(sqlite3* db) {
  auto stmt = prepare_statement(db, kQuickCheck);
  if (!stmt) return std::unexpected(stmt.error());
  int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return std::optional<std::string>{};
  if (rc != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return std::optional<std::string>(column_text(stmt->get(), 0));
}

void mark_quick_check_ok(Connection& conn) { conn.quick_check_ok = mark_now(conn); }

bool quick_check_still_ok(const Connection& conn) {
  if (!conn.quick_check_ok) return false;
  auto now = mark_now(conn);
  return now && now->total_changes == conn.quick_check_ok->total_changes &&
         now->schema_version == conn.quick_check_ok->schema_version;
}
