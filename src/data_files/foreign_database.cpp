#include "data_files/foreign_database.h"

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/connection.h"
#include "base/copy_bytes.h"
#include "base/quoted_text.h"
#include "base/regular_file.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "data_files/lent_file.h"

namespace fs = std::filesystem;

namespace {

enum class Schema { none, data_file, other, not_readable_as_database };

// What kept a check from reading: the system's error number, and whether the temporary folder (the
// private copy) was to blame rather than the file itself.
struct Trouble {
  int err;
  bool temporary_folder;
};

using SchemaRead = std::expected<Schema, Trouble>;

std::string data_file_tables_query() {
  return fmt::format("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('{}')",
                     fmt::join(kDataFileTables, "', '"));
}

// A file SQLite does not take for a sound database (not SQLite, damaged) is left for the open to
// name; anything else that kept it from being read (the disk, a lock, memory) is a check not done.
SchemaRead read_failure(sqlite3* db, bool temporary_folder) {
  switch (sqlite3_errcode(db)) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:
    case SQLITE_FORMAT:
      return Schema::not_readable_as_database;
    default: {
      const int err = sqlite3_system_errno(db);
      return std::unexpected(Trouble{err != 0 ? err : EIO, temporary_folder});
    }
  }
}

SchemaRead schema_of(sqlite3* db, bool temporary_folder = false) {
  static const std::string tables_query = data_file_tables_query();
  auto objects = query_int(db, "SELECT count(*) FROM sqlite_schema");
  auto tables = objects ? query_int(db, tables_query) : objects;
  if (!tables) return read_failure(db, temporary_folder);
  if (*objects == 0) return Schema::none;
  return *tables == static_cast<std::int64_t>(kDataFileTables.size()) ? Schema::data_file : Schema::other;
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

// Copies what SQLite reads of `from` to the new file `to`; 0, or the system's error number (EIO when
// the file could not be read).
int copy_file_to(sqlite3_file* from, const fs::path& to) {
  constexpr sqlite3_int64 kChunk = 1 << 20;
  sqlite3_int64 size = 0;
  if (from->pMethods->xFileSize(from, &size) != SQLITE_OK) return EIO;
  FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (target.get() < 0) return errno;
  std::vector<char> buffer(static_cast<std::size_t>(std::min(size, kChunk)));
  for (sqlite3_int64 offset = 0; offset < size;) {
    const int amount = static_cast<int>(std::min(size - offset, kChunk));
    if (from->pMethods->xRead(from, buffer.data(), amount, offset) != SQLITE_OK) return EIO;
    if (int err = write_all(target.get(), buffer.data(), static_cast<std::size_t>(amount)); err != 0) return err;
    offset += amount;
  }
  return target.close() == 0 ? 0 : errno;
}

SchemaRead read_private_copy(const fs::path& copy) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(sqlite_file_uri(copy).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  // Whatever kept the copy from being read, the copy was whole: the temporary folder is to blame.
  if (rc != SQLITE_OK) return std::unexpected(Trouble{EIO, true});
  return schema_of(db.get(), true);
}

// A database whose main file holds no schema yet may keep its first transactions in its WAL: a
// data file whose program was killed, or another program's that is still running, maybe holding it
// under an exclusive lock. SQLite reads a WAL only through an index it makes beside it, so a
// private copy of the two is read instead.
SchemaRead read_schema_with_wal(sqlite3_file* main, const fs::path& wal) {
  std::error_code ec;
  const auto wal_size = fs::file_size(wal, ec);
  if (ec || wal_size == 0) return Schema::none;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return std::unexpected(Trouble{ec.value(), true});
  std::string folder = (temp / "bramloft-peek-XXXXXX").native();
  if (::mkdtemp(folder.data()) == nullptr) return std::unexpected(Trouble{errno, true});
  const fs::path copy = fs::path(folder) / "db";
  // The WAL first: pages a checkpoint moves meanwhile are then in the main file's copy.
  int err = copy_file_to(wal, copy.native() + "-wal");
  if (err == 0) err = copy_file_to(main, copy);
  const SchemaRead schema = err == 0 ? read_private_copy(copy) : std::unexpected(Trouble{err, true});
  fs::remove_all(folder, ec);
  return schema;
}

// The schema of the database whose main file `main` is, read through `reader` (a connection that
// reads that file alone), with the WAL `wal` that SQLite keeps beside it.
SchemaRead schema_with_wal(sqlite3* reader, sqlite3_file* main, const fs::path& wal) {
  auto schema = schema_of(reader);
  if (schema != Schema::none) return schema;
  return read_schema_with_wal(main, wal);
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

std::string file_trouble(int err) {
  if (err == EACCES || err == EPERM) return "you do not have permission to read it";
  return fmt::format("it could not be read ({})", std::strerror(err));
}

std::string unchecked_text(const fs::path& path, Trouble trouble) {
  const std::string name = escape_controls(path.filename().native());
  if (!trouble.temporary_folder)
    return fmt::format(
        "{} could not be checked before opening, because {}; nothing was changed. Make sure it can be read, then "
        "open the file again.",
        name, file_trouble(trouble.err));
  return fmt::format(
      "{} could not be checked before opening, because {}; nothing was changed. Make room in the temporary "
      "folder, or set TMPDIR to a folder with room, then open the file again.",
      name, temporary_folder_trouble(trouble.err));
}

std::expected<void, std::string> verdict(const fs::path& path, const SchemaRead& schema) {
  if (!schema) return std::unexpected(unchecked_text(path, schema.error()));
  if (*schema == Schema::other) return std::unexpected(other_programs_database_text(path));
  return {};
}

// The file a path leads to, as SQLite resolves it (links followed): its WAL lies beside that file,
// not beside the link.
fs::path resolved_as_sqlite_does(const fs::path& path) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  std::string out(static_cast<std::size_t>(vfs->mxPathname) + 1, '\0');
  // A path that went through a link is answered SQLITE_OK_SYMLINK.
  if ((vfs->xFullPathname(vfs, path.c_str(), static_cast<int>(out.size()), out.data()) & 0xff) != SQLITE_OK) return path;
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace

std::expected<void, std::string> check_not_other_programs_database(const fs::path& path) {
  std::error_code ec;
  // Reading a FIFO or a device would wait or take what it gives; neither is a database.
  if (!fs::is_regular_file(path, ec)) return {};
  const fs::path file = resolved_as_sqlite_does(path);
  // "immutable": the main file alone, without a lock, and nothing made beside it.
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(sqlite_file_uri(file, "immutable=1").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle reader(raw);
  sqlite3_file* main = rc == SQLITE_OK ? open_file_of(reader.get()) : nullptr;
  if (main == nullptr) return verdict(path, raw ? read_failure(raw, false) : std::unexpected(Trouble{ENOMEM, false}));
  return verdict(path, schema_with_wal(reader.get(), main, file.native() + "-wal"));
}

std::expected<void, std::string> check_opened_not_other_programs_database(sqlite3* db, const fs::path& path) {
  sqlite3_file* main = open_file_of(db);
  auto reader = main != nullptr ? open_reader_of(main) : std::unexpected(SQLITE_IOERR);
  if (!reader) return verdict(path, std::unexpected(Trouble{EIO, false}));
  // SQLite keeps the WAL beside the file it resolved the path to, and names it after that file.
  return verdict(path, schema_with_wal(reader->get(), main, std::string(sqlite3_db_filename(db, "main")) + "-wal"));
}
