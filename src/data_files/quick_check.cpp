#include "data_files/quick_check.h"

#include "base/statement.h"

std::expected<std::optional<std::string>, std::string> quick_check_first_row(sqlite3* db) {
  auto stmt = prepare_statement(db, "PRAGMA quick_check");
  if (!stmt) return std::unexpected(stmt.error());
  int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return std::optional<std::string>{};
  if (rc != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return std::optional<std::string>(column_text(stmt->get(), 0));
}
