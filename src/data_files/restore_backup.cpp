/*
 * Restores a backup by checking it, copying it to a path nothing occupies, and opening that copy.
 * restore_backup refuses while a change is in progress, then checks the backup's SQLite header and
 * a read-only quick_check before copying anything. copy_to_new_file writes through
 * copy_into_place, which reports a name that appears meanwhile rather than overwriting it. The
 * copy is then opened by open_made_file as MadeFile::restored, which removes it again if it cannot
 * be opened.
 */
#include "data_files/restore_backup.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/copy_bytes.h"
#include "base/regular_file.h"
#include "data_files/change_in_progress.h"
#include "data_files/copy_into_place.h"
#include "data_files/copy_trouble.h"
#include "data_files/open_data_file.h"
#include "data_files/quick_check.h"
#include "data_files/readonly_check.h"
#include "data_files/switch_data_file.h"

namespace fs = std::filesystem;

namespace {

constexpr mode_t kRestoredMode = 0644;

// Copies `from` to `to` through copy_into_place: a kill never leaves a half-copied file at `to`.
std::expected<void, std::string> copy_to_new_file(const fs::path& from, const fs::path& to) {
  auto source = open_regular_file(from);
  // A path that is not a regular file is told with EINVAL's system text.
  if (!source) return std::unexpected(std::string(std::strerror(source.error() == kNotRegularFile ? EINVAL : source.error())));
  auto copied = copy_into_place(to, kRestoredMode, [&](const TemporaryFile& copy) -> std::expected<void, std::string> {
    if (int err = copy_bytes(source->get(), copy.fd.get()); err != 0) return std::unexpected(copy_trouble(err));
    return {};
  });
  if (!copied) return std::unexpected(copy_not_made_text(kTheRestoredFile, copied.error()));
  // Something took the name between the existence check and the copy; it stays untouched.
  if (*copied == CopyOutcome::already_there) return std::unexpected(std::string(kNameTakenMessage));
  return {};
}

}  // namespace

std::expected<OpenedDb, std::string> restore_backup(Guarded<Connection>& conn, const fs::path& backup_path,
                                                    const fs::path& new_path, ConnectionGuard install_guard) {
  if (auto idle = no_change_in_progress(*conn.lock()); !idle) return std::unexpected(idle.error());
  if (!is_sqlite_file(backup_path)) return std::unexpected(std::string("That backup is not a valid Bramloft data file."));
  std::error_code ec;
  // symlink_status rather than status, so a dangling link at the name also counts as taken.
  if (fs::exists(fs::symlink_status(new_path, ec))) return std::unexpected(std::string(kNameTakenMessage));
  auto first = readonly_quick_check(backup_path);
  if (!first) return std::unexpected(first.error());
  // A check that gives no row counts as failed: value_or gives "", which is not "ok".
  if (first->value_or("") != "ok")
    return std::unexpected(fmt::format("Backup failed quick_check ({}); choose another backup.",
                                       quick_check_findings(first->value_or(""))));
  if (auto copied = copy_to_new_file(backup_path, new_path); !copied) return std::unexpected(copied.error());
  return open_made_file(new_path, MadeFile::restored, install_guard);
}
