/*
 * Decides whether pruning may delete a backup: a file the recent list names is spared; otherwise
 * its first 28 bytes must show a rollback-mode database committed once. The recent list's path
 * sits in a Guarded static that spare_recent_files sets; while it is empty, no file is spared by
 * it.
 */
#include "data_files/untouched_backup.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/file_hold.h"
#include "base/guarded.h"
#include "data_files/recent_files.h"
#include "data_files/sqlite_header.h"

namespace fs = std::filesystem;

namespace {

// SQLite's header: the write and read versions (1 rollback, 2 WAL) at bytes 18 and 19, and the
// file change counter, four bytes big-endian, at 24.
constexpr std::size_t kWriteVersion = 18;
constexpr std::size_t kReadVersion = 19;
constexpr std::size_t kChangeCounter = 24;
constexpr std::size_t kHeadSize = 28;

Guarded<fs::path>& recent_list() {
  static Guarded<fs::path> path;
  return path;
}

bool in_recent_list(const fs::path& file) {
  // Copied out, so the lock is released before the file is read.
  const fs::path recent_json = *recent_list().lock();
  if (recent_json.empty()) return false;
  const auto listed = read_recent_files(recent_json);
  return std::any_of(listed.begin(), listed.end(), [&](const std::string& entry) {
    std::error_code ec;
    return fs::equivalent(entry, file, ec);
  });
}

bool header_as_made(const std::string& head) {
  const bool database = head.size() >= kSqliteHeader.size() &&
                        std::equal(kSqliteHeader.begin(), kSqliteHeader.end(), head.begin());
  // Bytes without a database's header hold no books, so they may go.
  if (!database) return true;
  if (head.size() < kHeadSize) return false;
  std::uint32_t changes = 0;
  for (std::size_t i = kChangeCounter; i < kChangeCounter + 4; ++i)
    changes = changes << 8 | static_cast<unsigned char>(head[i]);
  // Example: counter bytes 00 00 00 01 give 1; a file opened as a data file has 2 at bytes 18 and
  // 19, so it is kept.
  return head[kWriteVersion] == 1 && head[kReadVersion] == 1 && changes == 1;
}

}  // namespace

bool is_untouched_backup(const fs::path& file) {
  if (in_recent_list(file)) return false;
  auto head = head_of_unheld_file(file, kHeadSize);
  return head && header_as_made(*head);
}

void spare_recent_files(const fs::path& recent_json) { *recent_list().lock() = recent_json; }
