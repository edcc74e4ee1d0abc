#include "data_files/foreign_database.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/connection.h"
#include "base/copy_bytes.h"
#include "base/quoted_text.h"
#include "base/regular_file.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"

namespace fs = std::filesystem;

namespace {

enum class Schema { none, data_file, other };

// Why a read failed: the system's error number, 0 when the file is simply no readable database.
using SchemaRead = std::expected<Schema, int>;

std::string data_file_tables_query() {
  return fmt::format("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('{}')",
                     fmt::join(kDataFileTables, "', '"));
}

SchemaRead schema_of(sqlite3* db) {
  static const std::string tables_query = data_file_tables_query();
  auto objects = query_int(db, "SELECT count(*) FROM sqlite_schema");
  auto tables = objects ? query_int(db, tables_query) : objects;
  if (!tables) return std::unexpected(sqlite3_system_errno(db));
  if (*objects == 0) return Schema::none;
  return *tables == static_cast<std::int64_t>(kDataFileTables.size()) ? Schema::data_file : Schema::other;
}

SchemaRead read_schema(const std::string& uri) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite3_system_errno(raw) : 0);
  return schema_of(db.get());
}

// Copies the regular file `from` to the new file `to`; 0, or the system's error number.
int copy_file_to(const fs::path& from, const fs::path& to) {
  auto source = open_regular_file(from);
  if (!source) return source.error() == kNotRegularFile ? EINVAL : source.error();
  FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (target.get() < 0) return errno;
  if (int err = copy_bytes(source->get(), target.get()); err != 0) return err;
  return target.close() == 0 ? 0 : errno;
}

// A database whose main file holds no schema yet may keep its first transactions in its WAL: a
// data file whose program was killed, or another program's that is still running. SQLite reads a
// WAL only through an index it makes beside it, so a private copy of the two is read instead.
SchemaRead read_schema_with_wal(const fs::path& path) {
  std::error_code ec;
  const fs::path wal = path.native() + "-wal";
  const auto wal_size = fs::file_size(wal, ec);
  if (ec || wal_size == 0) return Schema::none;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return std::unexpected(ec.value());
  std::string folder = (temp / "bramloft-peek-XXXXXX").native();
  if (::mkdtemp(folder.data()) == nullptr) return std::unexpected(errno);
  const fs::path copy = fs::path(folder) / "db";
  // The WAL first: pages a checkpoint moves meanwhile are then in the main file's copy.
  int err = copy_file_to(wal, copy.native() + "-wal");
  if (err == 0) err = copy_file_to(path, copy);
  const SchemaRead schema = err == 0 ? read_schema(sqlite_file_uri(copy)) : std::unexpected(err);
  fs::remove_all(folder, ec);
  // Whatever kept the copy from being read, the copy was whole: the temporary folder is to blame.
  if (!schema && schema.error() == 0) return std::unexpected(EIO);
  return schema;
}

std::string other_programs_database_text(const fs::path& path) {
  return fmt::format(
      "{} is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a "
      "new one.",
      escape_controls(path.filename().native()));
}

std::string temporary_folder_trouble(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return "there is no room in the temporary folder";
  if (err == ENOENT || err == ENOTDIR) return "the temporary folder does not exist";
  if (err == EACCES || err == EPERM || err == EROFS) return "the temporary folder cannot be written";
  return fmt::format("the temporary folder could not be used ({})", std::strerror(err));
}

std::string unchecked_text(const fs::path& path, int err) {
  return fmt::format(
      "{} could not be checked before opening, because {}; nothing was changed. Make room in the temporary "
      "folder, or set TMPDIR to a folder with room, then open the file again.",
      escape_controls(path.filename().native()), temporary_folder_trouble(err));
}

}  // namespace

std::expected<void, std::string> check_not_other_programs_database(const fs::path& path) {
  std::error_code ec;
  // Reading a FIFO or a device would wait or take what it gives; neither is a database.
  if (!fs::is_regular_file(path, ec)) return {};
  // "immutable": the main file alone, without a lock, and nothing made beside it.
  auto schema = read_schema(sqlite_file_uri(path, "immutable=1"));
  if (schema == Schema::none) schema = read_schema_with_wal(path);
  else if (!schema) return {};
  if (!schema) return std::unexpected(unchecked_text(path, schema.error()));
  if (*schema == Schema::other) return std::unexpected(other_programs_database_text(path));
  return {};
}

std::expected<void, std::string> check_opened_not_other_programs_database(sqlite3* db, const fs::path& path) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (schema_of(db) == Schema::other) return std::unexpected(other_programs_database_text(path));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}
