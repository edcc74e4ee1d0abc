#include "data_files/switch_data_file.h"

#include <fmt/format.h>

#include "data_files/open_data_file.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"
#include "data_files/vacuum_into.h"

namespace fs = std::filesystem;

namespace {

// Reading the header of the file SQLite has open through a second descriptor would drop
// SQLite's own locks on it when that descriptor closes; stat alone is harmless.
bool is_the_open_file(DbState& db, const fs::path& path) {
  auto conn = db.conn.lock();
  const char* open_name = sqlite3_db_filename(conn->get(), "main");
  std::error_code ec;
  return open_name != nullptr && *open_name != '\0' && fs::equivalent(path, open_name, ec);
}

std::expected<void, std::string> check_open_target(DbState& db, const fs::path& path) {
  if (is_the_open_file(db, path)) return std::unexpected(std::string(kFileBusyMessage));
  if (!is_sqlite_file(path)) return std::unexpected(std::string("That is not an Bramloft data file."));
  return {};
}

std::expected<void, std::string> prepare_free_target(DbState& db, std::string_view mode, const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return std::unexpected(std::string(kNameTakenMessage));
  if (mode == "new") return {};
  if (mode != "saveas") return std::unexpected(fmt::format("unknown mode {}", mode));
  auto copied = vacuum_into(*db.conn.lock(), path);
  if (!copied) return std::unexpected(copied.error());
  if (*copied == CopyOutcome::already_there) return std::unexpected(std::string(kNameTakenMessage));
  return {};
}

}  // namespace

std::expected<void, std::string> switch_data_file(DbState& db, OpenFailure& fail, std::string_view mode,
                                                  const fs::path& path) {
  auto ready = mode == "open" ? check_open_target(db, path) : prepare_free_target(db, mode, path);
  if (!ready) return ready;
  auto opened = open_data_file(path);
  if (!opened) return std::unexpected(opened.error());
  // Dropping the old connection ends its temporary tables, and with them the undo history.
  *db.conn.lock() = std::move(opened->conn);
  *db.current_path.lock() = path;
  *db.lock_file.lock() = std::move(opened->lock);
  *fail.record.lock() = std::nullopt;
  add_recent_file(db.recent_json, path_text(path));
  return {};
}
