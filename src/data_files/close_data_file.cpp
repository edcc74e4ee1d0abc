#include "data_files/close_data_file.h"

#include "data_files/daily_backup.h"
#include "data_files/gone_file_rescue.h"

std::optional<std::filesystem::path> close_data_file(Connection& conn, GoneBooks gone) {
  if (conn.get() == nullptr) return std::nullopt;
  if (!sqlite3_get_autocommit(conn.get())) sqlite3_exec(conn.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  if (conn.hold()) finish_daily_backups_of(conn.hold()->path());
  sqlite3_wal_checkpoint_v2(conn.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  std::optional<std::filesystem::path> rescued;
  if (gone == GoneBooks::rescue) rescued = rescue_gone_file(conn);
  // Statements first, or the handle would live on unclosed until they were finalised.
  conn.cache = StatementCache();
  conn.db.reset();
  conn = Connection();
  return rescued;
}
