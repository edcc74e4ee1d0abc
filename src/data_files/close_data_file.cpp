#include "data_files/close_data_file.h"

#include <string>
#include <vector>

#include "data_files/daily_backup.h"
#include "data_files/data_file_paths.h"
#include "data_files/gone_file_rescue.h"

namespace fs = std::filesystem;

namespace {

// What the connection leaves under the path it was opened by once that path leads elsewhere or
// nowhere; none while the path leads to the file, or another file has taken it.
std::vector<fs::path> leftovers_under_old_path(const Connection& conn, const std::optional<fs::path>& rescued) {
  const auto& hold = conn.hold();
  if (!hold || hold->reached_by(hold->path())) return {};
  if (anything_at(hold->path()) && hold->path() != rescued) return {};
  // SQLite names its -wal and -shm after the file's real path as it was when opened.
  const std::string opened_as = sqlite3_db_filename(conn.get(), "main");
  return {opened_as + "-wal", opened_as + "-shm", lock_path(hold->path())};
}

}  // namespace

std::expected<std::optional<fs::path>, std::string> close_data_file(Connection& conn, GoneBooks gone) {
  if (conn.get() == nullptr) return std::nullopt;
  if (!sqlite3_get_autocommit(conn.get())) sqlite3_exec(conn.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  if (conn.hold()) finish_daily_backups_of(conn.hold()->path());
  sqlite3_wal_checkpoint_v2(conn.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  std::optional<fs::path> rescued;
  if (gone == GoneBooks::rescue && conn.hold()) {
    auto written = rescue_gone_file(conn, conn.hold()->path().parent_path());
    if (!written) return std::unexpected(written.error());
    rescued = *written;
  }
  const auto leftovers = leftovers_under_old_path(conn, rescued);
  // Statements first, or the handle would live on unclosed until they were finalised.
  conn.cache = StatementCache();
  conn.db.reset();
  conn = Connection();
  for (const auto& leftover : leftovers) {
    std::error_code ec;
    fs::remove(leftover, ec);
  }
  return rescued;
}
