/*
 * Moves an older identifier's data folder into the current one when the current one holds nothing.
 * folder_has_data decides whether to act, take_over walks the legacy entries, and move_entry
 * renames each entry or falls back to copying and deleting. migrate_legacy_folder then picks the
 * folder this run uses.
 */
#include "main/legacy_folder.h"

namespace fs = std::filesystem;

bool folder_has_data(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_regular_file(folder / "sorvik.sqlite3", ec)) return true;
  if (fs::is_regular_file(folder / "recent.json", ec)) return true;
  fs::directory_iterator it(folder, ec);
  // An empty folder's iterator equals the end iterator; a missing or unreadable folder sets ec,
  // and both cases give false.
  return !ec && it != fs::directory_iterator();
}

std::expected<void, std::error_code> copy_dir_all(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return std::unexpected(ec);
  // ec also carries the iteration error; a failed increment or copy_file leaves the loop and is
  // returned below it.
  for (fs::directory_iterator it(from, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path target = to / it->path().filename();
    std::error_code kind_ec;
    if (fs::is_directory(it->path(), kind_ec)) {
      if (auto copied = copy_dir_all(it->path(), target); !copied) return copied;
    } else if (!fs::copy_file(it->path(), target, ec)) {
      break;
    }
  }
  if (ec) return std::unexpected(ec);
  return {};
}

namespace {

// Moves one legacy entry into place; a failed rename (another file system) copies and deletes.
std::expected<void, std::error_code> move_entry(const fs::path& entry, const fs::path& target) {
  std::error_code ec;
  fs::rename(entry, target, ec);
  if (!ec) return {};
  std::error_code kind_ec;
  if (fs::is_directory(entry, kind_ec)) {
    if (auto copied = copy_dir_all(entry, target); !copied) return copied;
    fs::remove_all(entry, ec);
  } else if (fs::copy_file(entry, target, ec)) {
    fs::remove(entry, ec);
  }
  if (ec) return std::unexpected(ec);
  return {};
}

// The take-over proper; any failure leaves what was moved so far where it is.
std::expected<void, std::error_code> take_over(const fs::path& current, const fs::path& legacy) {
  std::error_code ec;
  fs::create_directories(current, ec);
  if (ec) return std::unexpected(ec);
  for (fs::directory_iterator it(legacy, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path target = current / it->path().filename();
    std::error_code exists_ec;
    // Names already present are left alone, so a rerun after a partial take-over skips what was
    // moved; symlink_status also counts a dangling link as present.
    if (fs::exists(fs::symlink_status(target, exists_ec))) continue;
    if (auto moved = move_entry(it->path(), target); !moved) return moved;
  }
  if (ec) return std::unexpected(ec);
  return {};
}

}  // namespace

fs::path migrate_legacy_folder(const fs::path& current, const std::string& legacy_name) {
  // A root path has no parent, so there is no sibling to take over.
  if (!current.has_parent_path() || current.parent_path() == current) return current;
  const fs::path legacy = current.parent_path() / legacy_name;
  if (folder_has_data(current) || !folder_has_data(legacy)) return current;
  // After a partial take-over the legacy folder still holds what was not moved, so the run uses
  // it.
  if (!take_over(current, legacy)) return legacy;
  std::error_code ec;
  // remove deletes only an empty directory, so a legacy folder with skipped entries stays.
  fs::remove(legacy, ec);
  return current;
}
