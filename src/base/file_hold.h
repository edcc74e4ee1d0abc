// A file held against every other opening, whatever name reaches it: a symlink, a hard link or
// another path to its folder all lead to the same held file. The hold is an open-file-description
// lock (F_OFD_SETLK) on one byte just past the range SQLite locks, on a descriptor of the file kept
// open while the hold lives; so a second opening in this process is refused as well as another
// process's, and SQLite's own POSIX locks on the file never meet it.
//
// Closing any descriptor of a file drops every POSIX lock this process holds on it, SQLite's among
// them. The holder of a connection therefore lets go of the hold only after the connection is
// closed, and nothing here opens a file that this process holds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "base/regular_file.h"

class FileHold {
 public:
  // Opens the file at `path` (links followed) for writing and holds it without waiting. The error
  // is the system's error number: EWOULDBLOCK when another opening holds it.
  static std::expected<std::shared_ptr<const FileHold>, int> take(const std::filesystem::path& path);

  // Whether `path` still leads to the held file; false once it was renamed, moved or deleted, or
  // another file was put in its place.
  bool reached_by(const std::filesystem::path& path) const;

  // Whether the held file still has a name anywhere; false once it was deleted, or moved to
  // another disk (copied there, then deleted here).
  bool linked() const;

  // The path the hold was taken through.
  const std::filesystem::path& path() const { return path_; }

  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  ~FileHold();

 private:
  FileHold(FileDescriptor file, dev_t device, ino_t inode, std::filesystem::path path);
  FileDescriptor file_;
  dev_t device_;
  ino_t inode_;
  std::filesystem::path path_;
};

// The words of a change refused because the held file's path no longer leads to it.
inline constexpr const char* kHeldFileGone =
    "This change was not saved: the data file was moved, renamed or deleted while it was open, so its path no "
    "longer leads to it. Save a copy of your books where you choose (File › Save a copy as…) and go on in "
    "the copy.";

// From now on refuses every commit on `db` made while the hold's path no longer leads to the held
// file, rather than writing on into a file no one can find: SQLite then fails the statement with
// SQLITE_CONSTRAINT_COMMITHOOK, which sqlite_error (base/statement.h) tells in kHeldFileGone's
// words. The hold must outlive the connection.
void refuse_commits_once_moved(sqlite3* db, const FileHold& hold);

// The first `count` bytes of the regular file at `path` (fewer when it is shorter), read only when
// no opening in any process holds it; nothing when one does, or when the file cannot be read. A
// file this process holds is known without being opened.
std::optional<std::string> head_of_unheld_file(const std::filesystem::path& path, std::size_t count);
