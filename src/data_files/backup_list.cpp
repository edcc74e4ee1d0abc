/*
 * Lists the regular files ending ".sqlite3" or ".sorvik" in the backups folder beside a data file.
 * Each entry gets its full path, its name, a date key cut from the name, its size and a verdict
 * from a read-only quick check. The trim helpers build the date key, and the list is sorted on
 * that key with the newest first.
 */
#include "data_files/backup_list.h"

#include <algorithm>

#include "data_files/data_file_paths.h"
#include "data_files/path_text.h"
#include "data_files/readonly_check.h"

namespace fs = std::filesystem;

namespace {

// Strips every repeat of `prefix`, not just one. The empty check is needed because an empty prefix
// always matches and the loop would never end.
std::string_view trim_start_all(std::string_view text, std::string_view prefix) {
  while (!prefix.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

std::string_view trim_end_all(std::string_view text, std::string_view suffix) {
  while (!suffix.empty() && text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

std::string backup_date(std::string_view name) {
  // The extensions are cut in order, ".sqlite3" and then ".sorvik". A name made of the prefix, D
  // and ".sqlite3" gives D, and one ending ".sorvik.sqlite3" loses both.
  return std::string(trim_end_all(trim_end_all(trim_start_all(name, "sorvik-"), ".sqlite3"), ".sorvik"));
}

std::string integrity_of(const fs::path& file) {
  auto first = readonly_quick_check(file);
  // A check that failed, gave no row or gave any text but "ok" counts as "corrupt".
  return first && *first && **first == "ok" ? "ok" : "corrupt";
}

}  // namespace

std::expected<std::vector<BackupEntry>, std::string> list_backups(const fs::path& data_file) {
  const fs::path folder = backups_folder(data_file);
  std::error_code ec;
  // A missing folder, or one whose status cannot be read, is an empty list and not an error.
  if (!fs::is_directory(folder, ec)) return std::vector<BackupEntry>{};
  std::vector<BackupEntry> entries;
  for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code meta_ec;
    auto status = fs::status(it->path(), meta_ec);
    // fs::status follows links, so a link to a regular file is listed, while an entry whose status
    // cannot be read is skipped.
    if (meta_ec || !fs::is_regular_file(status)) continue;
    std::string name = path_text(it->path().filename());
    if (!name.ends_with(".sqlite3") && !name.ends_with(".sorvik")) continue;
    auto size = fs::file_size(it->path(), meta_ec);
    if (meta_ec) continue;
    entries.push_back(BackupEntry{path_text(it->path()), name, backup_date(name), size, integrity_of(it->path())});
  }
  // A failure while opening or stepping through the folder drops the partial list and answers the
  // error text.
  if (ec) return std::unexpected(ec.message());
  // Dates compare as text, in descending order. The stable sort keeps equal dates in directory
  // order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  return entries;
}
