#include "data_files/open_failure_text.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "data_files/data_file_paths.h"
#include "data_files/sqlite_header.h"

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

std::string damaged_text(std::string_view reason) {
  return fmt::format(
      "This data file is damaged ({}). Restore from the newest file in the .backups folder next to the data file.",
      reason);
}

// Read through the connection's own file, never through a second descriptor, whose close would drop
// SQLite's locks.
bool has_sqlite_header(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr)
    return false;
  std::array<unsigned char, kSqliteHeader.size()> header{};
  return file->pMethods->xRead(file, header.data(), header.size(), 0) == SQLITE_OK && header == kSqliteHeader;
}

std::string_view kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "something other than a file";
  }
}

}  // namespace

std::string not_a_file_text(const fs::path& path, fs::file_type type) {
  return fmt::format("{} is {}, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or start a "
                     "new one.",
                     escape_controls(path.filename().native()), kind_of(type));
}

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
  if (code == SQLITE_CORRUPT) return damaged_text(message);
  if (code == SQLITE_NOTADB)
    return has_sqlite_header(db) ? damaged_text("its first page cannot be read") : std::string(kNotADataFile);
  if (failed_for_full_disk(db)) return kFullDiskAtOpen;
  if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
    std::error_code ec;
    const fs::path folder = fs::absolute(data_file, ec).parent_path();
    const int denied = ::access(folder.c_str(), W_OK) == 0 ? 0 : errno;
    if (denied == EACCES || denied == EROFS) return cannot_work_beside(folder_reason(data_file, denied));
  }
  return message;
}
