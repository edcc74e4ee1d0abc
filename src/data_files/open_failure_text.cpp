#include "data_files/open_failure_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "data_files/data_file_paths.h"

namespace fs = std::filesystem;

namespace {

// The lock file and SQLite's journal live beside the data file, so a folder the user may not
// change keeps the file from being opened at all.
std::string cannot_work_beside(std::string_view reason) {
  return fmt::format(
      "This data file cannot be opened where it is: {}. Bramloft keeps a lock file and SQLite's journal beside "
      "the data file. Copy it to a folder where you can change files and open the copy.",
      reason);
}

std::string folder_reason(const fs::path& data_file, int err) {
  if (err == EROFS) return "it is on a disk or share that is read-only";
  std::error_code ec;
  return fmt::format("you do not have permission to create files in its folder, {}",
                     escape_controls(fs::absolute(data_file, ec).parent_path().native()));
}

}  // namespace

std::string lock_file_failure_text(const fs::path& data_file, int err) {
  if (err != EACCES && err != EPERM && err != EROFS) return std::strerror(err);
  const fs::path lock = lock_path(data_file);
  std::error_code ec;
  if (err != EROFS && fs::exists(lock, ec))
    return cannot_work_beside(fmt::format("you do not have permission to change its lock file, {}",
                                          escape_controls(lock.filename().native())));
  return cannot_work_beside(folder_reason(data_file, err));
}

bool failed_for_full_disk(sqlite3* db) {
  const int code = sqlite3_errcode(db);
  const int err = sqlite3_system_errno(db);
  return code == SQLITE_FULL || (code == SQLITE_IOERR && (err == ENOSPC || err == EDQUOT));
}

std::string sqlite_open_failure_text(sqlite3* db, const fs::path& data_file, std::string message) {
  const int code = sqlite3_errcode(db);
  if (code == SQLITE_CORRUPT)
    return fmt::format(
        "This data file is damaged ({}). Restore from the newest file in the .backups folder next to the data "
        "file.",
        message);
  if (failed_for_full_disk(db)) return kFullDiskAtOpen;
  if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
    std::error_code ec;
    const fs::path folder = fs::absolute(data_file, ec).parent_path();
    const int denied = ::access(folder.c_str(), W_OK) == 0 ? 0 : errno;
    if (denied == EACCES || denied == EROFS) return cannot_work_beside(folder_reason(data_file, denied));
  }
  return message;
}
