#include "data_files/leftover_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/part_record.h"
#include "base/regular_file.h"
#include "base/temporary_file.h"
#include "data_files/current_file_backup.h"
#include "data_files/daily_backup.h"

namespace fs = std::filesystem;

namespace {

bool is_journal(const fs::path& path) { return path.native().ends_with(kJournalSuffix); }

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Earlier versions wrote a backup as ".{backup's name}.XXXXXX" (mkstemp's six characters). Backup
// names appear only in backups folders, which this program alone writes.
bool is_earlier_backup_leftover(std::string_view name) {
  constexpr std::size_t kMkstempChars = 6;
  if (name.ends_with(kJournalSuffix)) name.remove_suffix(kJournalSuffix.size());
  if (!name.starts_with('.') || name.size() < kMkstempChars + 2 || name[name.size() - kMkstempChars - 1] != '.')
    return false;
  const std::string_view random = name.substr(name.size() - kMkstempChars);
  const std::string_view backup = name.substr(1, name.size() - kMkstempChars - 2);
  return std::all_of(random.begin(), random.end(), is_ascii_alnum) &&
         (is_daily_backup_name(backup) || is_pre_import_backup_name(backup));
}

bool is_leftover_name(std::string_view name) { return is_temporary_name(name) || is_earlier_backup_leftover(name); }

// A copy being written holds its file under flock. Opening and closing the file here would drop
// SQLite's own locks on it were this process writing it, but nothing else ever reads that file.
void remove_unless_held(const fs::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  ::unlink(path.c_str());
  ::unlink((path.native() + std::string(kJournalSuffix)).c_str());
}

// A journal whose file has gone is a leftover of its own.
void remove_lone_journal(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) return;
  const fs::path journal = file.native() + std::string(kJournalSuffix);
  if (fs::is_regular_file(fs::symlink_status(journal, ec))) ::unlink(journal.c_str());
}

// What a record names: a path of at most PATH_MAX bytes.
std::optional<fs::path> recorded_path(int fd) {
  std::string text(PATH_MAX + 1, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  if (n <= 0 || n > PATH_MAX) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  return fs::path(text);
}

void clear_record(const fs::path& record) {
  FileDescriptor file(::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  const auto part = recorded_path(file.get());
  if (part && part->is_absolute() && !is_journal(*part) && is_temporary_name(part->filename().native())) {
    remove_unless_held(*part);
    remove_lone_journal(*part);
  }
  ::unlink(record.c_str());
}

}  // namespace

void remove_recorded_leftovers(const fs::path& records) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(records, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().native().ends_with(kPartRecordSuffix)) found.push_back(it->path());
  for (const auto& record : found) clear_record(record);
}

void remove_leftover_copies(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_leftover_name(it->path().filename().native())) found.push_back(it->path());
  for (const auto& path : found)
    if (!is_journal(path)) remove_unless_held(path);
  for (const auto& path : found)
    if (is_journal(path)) remove_lone_journal(path.native().substr(0, path.native().size() - kJournalSuffix.size()));
}
