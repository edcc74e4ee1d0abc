#include "data_files/switch_data_file.h"

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "data_files/change_in_progress.h"
#include "data_files/copy_trouble.h"
#include "data_files/data_file_paths.h"
#include "data_files/new_data_file.h"
#include "data_files/open_failure_text.h"
#include "data_files/vacuum_into.h"

namespace fs = std::filesystem;

namespace {

// Reading the header of the file SQLite has open through a second descriptor would drop
// SQLite's own locks on it when that descriptor closes; stat alone is harmless.
bool is_the_open_file(Guarded<Connection>& conn, const fs::path& path) {
  const char* open_name = sqlite3_db_filename(conn.lock()->get(), "main");
  std::error_code ec;
  return open_name != nullptr && *open_name != '\0' && fs::equivalent(path, open_name, ec);
}

std::expected<void, std::string> check_open_target(Guarded<Connection>& conn, const fs::path& path) {
  if (is_the_open_file(conn, path)) return std::unexpected(std::string(kFileBusyMessage));
  if (!is_sqlite_file(path)) return std::unexpected(std::string(kNotADataFile));
  return {};
}

std::expected<void, std::string> prepare_free_target(Guarded<Connection>& conn, std::string_view mode,
                                                     const fs::path& path) {
  if (anything_at(path)) return std::unexpected(std::string(kNameTakenMessage));
  if (mode == "new") return {};
  if (mode != "saveas") return std::unexpected(fmt::format("unknown mode {}", quoted_piece(mode)));
  auto copied = vacuum_into(*conn.lock(), path);
  if (!copied) return std::unexpected(copy_not_made_text(kTheCopy, copied.error()));
  if (*copied == CopyOutcome::already_there) return std::unexpected(std::string(kNameTakenMessage));
  return {};
}

// What a file this step made leaves when it cannot be opened or made whole (a full disk): the file
// with what SQLite put beside it, and the lock file when this step made it. A file locked by
// another window is that window's.
void remove_unopened_file(const fs::path& path, bool lock_was_there, const std::string& error) {
  if (error == kFileBusyMessage) return;
  std::error_code ec;
  if (!lock_was_there) fs::remove(lock_path(path), ec);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.native() + suffix, ec);
}

std::string no_room_text(MadeFile made) {
  switch (made) {
    case MadeFile::new_file:
      return kNoRoomForNewFile;
    case MadeFile::copy:
      return copy_not_made_text(kTheCopy, kNoRoomForCopy);
    case MadeFile::restored:
      return copy_not_made_text(kTheRestoredFile, kNoRoomForCopy);
  }
  return kNoRoomForNewFile;
}

}  // namespace

std::expected<OpenedDb, std::string> open_made_file(const fs::path& path, MadeFile made, ConnectionGuard install_guard) {
  const bool lock_was_there = anything_at(lock_path(path));
  auto opened = open_data_file(path, install_guard);
  if (opened && made == MadeFile::new_file) {
    if (auto whole = make_new_data_file_whole(opened->conn); !whole) {
      // Closed before its lock goes with the rest.
      opened->conn = Connection{};
      opened = std::unexpected(whole.error());
    } else {
      // The guard reads the file's tables as it is installed: again, now that there are some.
      install_guard(opened->conn);
    }
  }
  if (opened) return opened;
  remove_unopened_file(path, lock_was_there, opened.error());
  if (opened.error() == kFullDiskAtOpen) return std::unexpected(no_room_text(made));
  return opened;
}

std::expected<OpenedDb, std::string> open_switch_target(Guarded<Connection>& conn, std::string_view mode,
                                                        const fs::path& path, ConnectionGuard install_guard) {
  if (auto idle = no_change_in_progress(*conn.lock()); !idle) return std::unexpected(idle.error());
  auto ready = mode == "open" ? check_open_target(conn, path) : prepare_free_target(conn, mode, path);
  if (!ready) return std::unexpected(ready.error());
  if (mode == "open") return open_data_file(path, install_guard);
  return open_made_file(path, mode == "new" ? MadeFile::new_file : MadeFile::copy, install_guard);
}

bool in_place_of_gone_file(Guarded<Connection>& conn, const fs::path& path) {
  const auto hold = conn.lock()->hold();
  if (!hold || hold->reached_by(hold->path())) return false;
  std::error_code ec;
  return fs::equivalent(lock_path(path), lock_path(hold->path()), ec);
}
