#include "commands/current_data_file.h"

#include <fmt/format.h>

#include "data_files/change_in_progress.h"
#include "data_files/close_data_file.h"
#include "data_files/copy_trouble.h"
#include "data_files/daily_backup.h"
#include "data_files/data_file_paths.h"
#include "data_files/open_file_family.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"
#include "data_files/switch_data_file.h"
#include "data_files/vacuum_into.h"
#include "fast_import/staged_preview.h"

namespace {

// Where the page's commands run between the gone file's close and the copy's open: a database
// with nothing in it.
Connection empty_database(ConnectionGuard install_guard) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
  Connection conn;
  conn.db.reset(raw);
  install_guard(conn);
  return conn;
}

}  // namespace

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
  if (scratch_open) return check_outside_open_file_family(target, hold->path());
  // Once its path no longer leads to the open file, that path is free for a copy of it.
  return check_outside_open_file_family(target, current, !hold || hold->reached_by(current));
}

void close_current_data_file(HostStates& states) {
  finish_daily_backups();
  auto conn = states.db.conn.try_lock();
  if (!conn) return;
  // The next start opens the rescued books: the recent list's first file that is there.
  if (auto rescued = close_data_file(**conn)) add_recent_file(states.db.recent_json, path_text(*rescued));
}

std::expected<void, std::string> save_copy_in_place_of_gone_file(HostStates& states, const std::filesystem::path& path,
                                                                 ConnectionGuard install_guard) {
  {
    auto conn = states.db.conn.lock();
    if (auto idle = no_change_in_progress(*conn); !idle) return idle;
    if (anything_at(path)) return std::unexpected(std::string(kNameTakenMessage));
    auto copied = vacuum_into(*conn, path);
    if (!copied) return std::unexpected(copy_not_made_text(kTheCopy, copied.error()));
    if (*copied == CopyOutcome::already_there) return std::unexpected(std::string(kNameTakenMessage));
    close_data_file(*conn, GoneBooks::copied);
    *conn = empty_database(install_guard);
    discard_stage(states.stage);
  }
  *states.db.lock_file.lock() = std::nullopt;
  auto opened = open_data_file(path, install_guard);
  if (!opened)
    return std::unexpected(fmt::format(
        "Your books were copied to {}, but the copy could not be opened ({}). Open it with File › Open.",
        path_text(path), opened.error()));
  make_current(states, path, std::move(*opened), GoneBooks::copied);
  return {};
}
