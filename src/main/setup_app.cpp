/*
 * Picks the data folder, taking over a legacy sibling when the current one is empty, and clears
 * what killed copies left. It then opens a data file named by the environment, the recent list or
 * the default name. A failed open is recorded and replaced by a freshly recreated scratch file in
 * the same folder. The connection, path and lock end up in the host states returned to the shell.
 */
#include "main/setup_app.h"

#include <cstdlib>
#include <iostream>

#include "base/part_record.h"
#include "commands/handed_paths.h"
#include "data_files/leftover_copies.h"
#include "data_files/open_data_file.h"
#include "data_files/open_failure_text.h"
#include "data_files/path_text.h"
#include "data_files/quicken_snapshot.h"
#include "data_files/recent_files.h"
#include "data_files/untouched_backup.h"
#include "main/legacy_folder.h"
#include "sql_guard/page_guard.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLegacyPelmcart = "com.pelmcart.app";
constexpr const char* kLegacySorvik = "app.sorvik.desktop";
constexpr const char* kDefaultDataFile = "sorvik.sqlite3";
constexpr const char* kScratchFile = "_recovery_scratch.sqlite3";
constexpr const char* kPartRecords = "copies-in-progress";

fs::path choose_data_folder(const fs::path& current) {
  if (!current.has_parent_path() || current.parent_path() == current || folder_has_data(current)) return current;
  // The first legacy name is used only when its folder has data; otherwise the second is tried,
  // and migrate_legacy_folder keeps current if that one is empty too.
  const char* legacy = folder_has_data(current.parent_path() / kLegacyPelmcart) ? kLegacyPelmcart : kLegacySorvik;
  return migrate_legacy_folder(current, legacy);
}

std::optional<fs::path> first_existing_recent(const fs::path& recent_json) {
  for (const auto& entry : read_recent_files(recent_json)) {
    std::error_code ec;
    // Entries that no longer exist are skipped; a status error counts as missing.
    if (fs::exists(fs::status(entry, ec))) return fs::path(entry);
  }
  return std::nullopt;
}

fs::path choose_data_file(const fs::path& folder, const fs::path& recent_json) {
  // The environment override comes before the recent list and is never added to it.
  if (const char* chosen = std::getenv("SORVIK_DB")) return chosen;
  if (auto recent = first_existing_recent(recent_json)) return *recent;
  return folder / kDefaultDataFile;
}

// Another instance may be running on the scratch file: lock it before recreating it, so that
// its open file is never unlinked under it.
std::expected<OpenedDb, std::string> open_fresh_scratch(const fs::path& folder) {
  const fs::path scratch = folder / kScratchFile;
  auto lock = LockFile::open(lock_path(scratch));
  if (!lock) return std::unexpected(lock_file_failure_text(scratch, lock.error()));
  // The lock is taken before anything is removed and is handed to the opened file, so it stays
  // held while the scratch file is in use.
  if (!lock->try_lock()) return std::unexpected(std::string(kFileBusyMessage));
  std::error_code ec;
  // Removes the database with its write-ahead log and shared-memory files, so the scratch file
  // starts empty; removal errors are ignored.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(scratch.native() + suffix, ec);
  return open_locked_data_file(scratch, std::move(*lock), install_page_guard);
}

}  // namespace

std::expected<std::unique_ptr<HostStates>, std::string> setup_app(const fs::path& app_data_dir) {
  const fs::path folder = choose_data_folder(app_data_dir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  // What copies killed in an earlier run left, in whatever folder they were writing.
  remove_recorded_leftovers(folder / kPartRecords);
  // Without a temporary folder, the snapshot clean-up is skipped.
  if (const fs::path temp = fs::temp_directory_path(ec); !ec) remove_leftover_snapshots(temp);
  keep_part_records_in(folder / kPartRecords);

  auto states = std::make_unique<HostStates>();
  states->db.app_data_dir = folder;
  states->db.recent_json = folder / "recent.json";
  spare_recent_files(states->db.recent_json);
  const fs::path path = choose_data_file(folder, states->db.recent_json);

  auto opened = open_data_file(path, install_page_guard);
  if (opened) {
    if (std::getenv("SORVIK_DB") == nullptr) add_recent_file(states->db.recent_json, path_text(path));
  } else {
    std::cerr << "open failed for " << path_text(path) << ": " << opened.error() << std::endl;
    *states->fail.record.lock() = FailedOpen{path_text(path), opened.error()};
    opened = open_fresh_scratch(folder);
    if (!opened) return std::unexpected(opened.error());
  }
  *states->db.conn.lock() = std::move(opened->conn);
  *states->db.current_path.lock() = path;
  // The start file stays the page's to name after a switch: its backups, its recovery.
  hand_out_path(*states, path_text(path));
  *states->db.lock_file.lock() = std::move(opened->lock);
  return states;
}
