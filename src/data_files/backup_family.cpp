/*
 * Writes a database copy into a backups folder under a given name, then prunes that name family by
 * count. Only names passing the filter, and only untouched copies among them, are ever deleted,
 * oldest first by byte order. A name already on disk is not rewritten, but the family is still
 * pruned and the path answered.
 */
#include "data_files/backup_family.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "data_files/change_in_progress.h"
#include "data_files/path_text.h"
#include "data_files/untouched_backup.h"
#include "data_files/vacuum_into.h"

namespace fs = std::filesystem;

std::expected<fs::path, std::string> make_backup(const Connection& conn, const fs::path& folder,
                                                 const std::string& name, BackupNameFilter filter, std::size_t keep) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(backup_not_made_text(name, ec.message()));
  const fs::path target = folder / name;
  // symlink_status counts a dangling link as existing, so the copy is never written through a
  // link.
  if (!fs::exists(fs::symlink_status(target, ec))) {
    auto copied = vacuum_into(conn, target);
    // A change in progress is no trouble of the copy: the same backup is made once it is saved.
    if (!copied && copied.error() == kChangeInProgress) return std::unexpected(copied.error());
    if (!copied) return std::unexpected(backup_not_made_text(name, copied.error()));
  }
  if (auto pruned = prune_backups(folder, filter, keep); !pruned) return std::unexpected(pruned.error());
  return target;
}

std::string backup_not_made_text(std::string_view name, const std::string& trouble) {
  return fmt::format("the backup {} could not be made: {}", name, trouble);
}

std::expected<void, std::string> prune_backups(const fs::path& folder, BackupNameFilter filter, std::size_t keep) {
  std::error_code ec;
  std::vector<fs::path> family;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (filter(path_text(it->path().filename()))) family.push_back(it->path());
  if (ec) return std::unexpected(ec.message());
  // A file in use is no longer one of the family's copies, and does not count against it.
  std::erase_if(family, [](const fs::path& file) { return !is_untouched_backup(file); });
  std::sort(family.begin(), family.end());
  // Removes the size - keep oldest files: with 7 files and keep 5, indices 0 and 1 go. With keep 0
  // every file goes. Removal errors are ignored.
  for (std::size_t i = 0; i + keep < family.size(); ++i) fs::remove(family[i], ec);
  return {};
}

std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "é" in two bytes counts as
    // 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}
