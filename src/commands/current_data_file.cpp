#include "commands/current_data_file.h"

#include "data_files/close_data_file.h"
#include "data_files/daily_backup.h"
#include "data_files/open_file_family.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"
#include "fast_import/staged_preview.h"

void make_current(HostStates& states, const std::filesystem::path& path, OpenedDb opened, GoneBooks gone) {
  std::optional<std::filesystem::path> rescued;
  {
    // Closing the old connection ends its temporary tables, and with them the undo history. A
    // staged import was matched against the old file (its accounts, its duplicates): it goes too,
    // while the connection lock keeps a staging of the old file from putting one back.
    auto conn = states.db.conn.lock();
    rescued = close_data_file(*conn, gone);
    *conn = std::move(opened.conn);
    discard_stage(states.stage);
  }
  *states.db.current_path.lock() = path;
  *states.db.lock_file.lock() = std::move(opened.lock);
  *states.fail.record.lock() = std::nullopt;
  // The rescued books come right after the new file in the recent list.
  if (rescued) add_recent_file(states.db.recent_json, path_text(*rescued));
  add_recent_file(states.db.recent_json, path_text(path));
}

std::expected<void, std::string> check_outside_current_file(HostStates& states, const std::filesystem::path& target) {
  const std::filesystem::path current = *states.db.current_path.lock();
  const auto hold = states.db.conn.lock()->hold();
  // After a failed start the current path names the file that failed to open, and the scratch
  // file is the one open: the failed file is no more the host's than any other.
  const bool scratch_open = hold && !hold->reached_by(current) && hold->reached_by(hold->path());
  return check_outside_open_file_family(target, scratch_open ? hold->path() : current);
}

void close_current_data_file(HostStates& states) {
  finish_daily_backups();
  auto conn = states.db.conn.try_lock();
  if (!conn) return;
  // The next start opens the rescued books: the recent list's first file that is there.
  if (auto rescued = close_data_file(**conn)) add_recent_file(states.db.recent_json, path_text(*rescued));
}
