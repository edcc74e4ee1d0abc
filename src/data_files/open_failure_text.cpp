#include "data_files/open_failure_text.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "data_files/data_file_paths.h"
#include "data_files/lent_file.h"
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

// The first `size` bytes of the file, read through the connection's own file, never through a
// second descriptor, whose close would drop SQLite's locks; nothing when the file is shorter.
template <std::size_t size>
std::optional<std::array<unsigned char, size>> read_start(sqlite3* db) {
  sqlite3_file* file = open_file_of(db);
  std::array<unsigned char, size> bytes{};
  if (file == nullptr || file->pMethods->xRead(file, bytes.data(), size, 0) != SQLITE_OK) return std::nullopt;
  return bytes;
}

bool has_sqlite_header(sqlite3* db) {
  auto start = read_start<kSqliteHeader.size()>(db);
  return start && *start == kSqliteHeader;
}

// Fields of the database header that SQLite does not refuse on its own: a write version it does
// not know makes it open the file for reading only, a schema format it does not know fails every
// statement, and a text encoding other than UTF-8 (the page's) makes it read the schema as garbage.
bool header_fields_sound(const std::array<unsigned char, kDatabaseHeaderSize>& header) {
  const auto big_endian = [&](std::size_t at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 | std::uint32_t{header[at + 2]} << 8 |
           std::uint32_t{header[at + 3]};
  };
  const unsigned write_version = header[18];
  const std::uint32_t schema_format = big_endian(44), text_encoding = big_endian(56);
  return (write_version == 1 || write_version == 2) && schema_format <= 4 && text_encoding <= 1;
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

std::expected<void, std::string> check_header(sqlite3* db) {
  auto header = read_start<kDatabaseHeaderSize>(db);
  if (!header || !std::equal(kSqliteHeader.begin(), kSqliteHeader.end(), header->begin()) ||
      header_fields_sound(*header))
    return {};
  return std::unexpected(damaged_text("its header cannot be read"));
}

bool failed_for_full_disk(sqlite3* db) {
  const int code = sqlite3_errcode(db);
  const int err = sqlite3_system_errno(db);
  return code == SQLITE_FULL || (code == SQLITE_IOERR && (err == ENOSPC || err == EDQUOT));
}

std::string sqlite_open_failure_text(sqlite3* db, const fs::path& data_file, std::string message) {
  const int code = sqlite3_errcode(db);
  // SQLite's own words may quote the damaged schema: garbage where the header is damaged.
  if (code == SQLITE_CORRUPT) return damaged_text(sqlite3_errstr(SQLITE_CORRUPT));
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
