/*
 * Turns a failed copy's system error number, or SQLite's last status, into a short reason worded
 * to follow "because". It also wraps a reason into the full answer given when a copy was not made.
 * kNoRoomForCopy is matched by value there to choose wording that suggests freeing space.
 */
#include "data_files/copy_trouble.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace fs = std::filesystem;

std::string copy_trouble(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // Quota and file-size limits are reported as no room too.
      return kNoRoomForCopy;
    case ENAMETOOLONG:
      return "the path of its folder is too long";
    case EACCES:
    case EPERM:
      return "you do not have permission to create files in its folder";
    case EROFS:
      return "the disk is read-only";
    case ENOENT:
    case ENOTDIR:
      return "its folder is not there";
    default:
      // Any other error number falls back to the system's own message.
      return std::strerror(err);
  }
}

std::string copy_trouble(sqlite3* db, const fs::path& target) {
  const int code = sqlite3_errcode(db);
  if (code == SQLITE_FULL) return kNoRoomForCopy;
  // SQLite takes no longer path, and says only that it cannot open the file.
  if (code == SQLITE_CANTOPEN && target.native().size() >= static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname))
    return copy_trouble(ENAMETOOLONG);
  // The system error number is used only for open, I/O and read-only failures, and only when it is
  // nonzero. Otherwise SQLite's generic text for the code is given.
  const int err = sqlite3_system_errno(db);
  if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_READONLY) && err != 0) return copy_trouble(err);
  return sqlite3_errstr(code);
}

std::string copy_not_made_text(std::string_view what, const std::string& trouble) {
  if (trouble == kNoRoomForCopy)
    return fmt::format("There is no room on that disk for {}; nothing was made. Free some space there, or choose "
                       "another place.",
                       what);
  std::string subject(what);
  // Raises the first byte only, so "the copy" starts the sentence as "The copy".
  if (!subject.empty()) subject[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(subject[0])));
  return fmt::format("{} could not be made, because {}; nothing was made. Choose another place.", subject, trouble);
}
