#include "data_files/quicken_snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/connection.h"
#include "base/quoted_text.h"
#include "base/sql_quote.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "data_files/path_text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadable = "encrypted: file is not a readable SQLite database";
constexpr std::string_view kDamaged = "damaged: the file is damaged or is not a Quicken for Mac data file";
constexpr std::string_view kFolderPrefix = "sorvik-qm-";
constexpr const char* kFolderPattern = "sorvik-qm-XXXXXX";
constexpr const char* kSnapshotName = "snapshot.sqlite3";

std::unexpected<std::string> system_error() { return std::unexpected(std::string(std::strerror(errno))); }

// SQLite says "file is not a database" for random bytes and for an encrypted store alike. A store
// cut short is corrupt, and SQLite then names the copy being written ("unable to open database:
// /tmp/..."), a path the person never chose: no message names it.
std::unexpected<std::string> copy_failure(int code, std::string message, const fs::path& target) {
  if (code == SQLITE_CORRUPT) return std::unexpected(std::string(kDamaged));
  if (code == SQLITE_NOTADB || message.find("not a database") != std::string::npos ||
      message.find("encrypted") != std::string::npos)
    return std::unexpected(std::string(kUnreadable));
  if (message.find(target.native()) != std::string::npos) return std::unexpected(std::string(sqlite3_errstr(code)));
  return std::unexpected(std::move(message));
}

// Only a regular file is opened: a FIFO or a device put in its place would stall the window thread.
std::expected<fs::path, std::string> store_file(const fs::path& path) {
  std::error_code ec;
  const fs::path file = fs::is_directory(path, ec) ? path / "data" : path;
  if (!fs::is_regular_file(file, ec)) return std::unexpected(fmt::format("No Quicken data file at {}", quoted_piece(path_text(file))));
  auto absolute = fs::absolute(file, ec);
  if (ec) return std::unexpected(ec.message());
  return absolute;
}

bool is_snapshot_folder_name(std::string_view name) {
  return name.starts_with(kFolderPrefix) && name.size() == std::string_view(kFolderPattern).size();
}

// The folder opened without following a link; nothing when it is no folder of this user's.
std::optional<FileDescriptor> open_own_folder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return std::nullopt;
  return fd;
}

// The new folder (mkdtemp makes it 0700 under a name nobody else has), held, with the new, empty file.
std::expected<HeldSnapshot, std::string> create_private_file(const fs::path& temp_folder) {
  std::string folder = (temp_folder / kFolderPattern).native();
  if (::mkdtemp(folder.data()) == nullptr) return system_error();
  const fs::path file = fs::path(folder) / kSnapshotName;
  FileDescriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int fd = held.get() < 0 || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0
                     ? -1
                     : ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    auto failure = system_error();
    ::rmdir(folder.c_str());
    return failure;
  }
  ::close(fd);
  return HeldSnapshot{file, std::move(held)};
}

// VACUUM INTO writes into an existing file only when it is empty, as the one just made is.
std::expected<void, std::string> copy_store(const fs::path& store, const fs::path& target) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(sqlite_file_uri(store).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  auto failure = [&](std::string message) {
    return copy_failure(raw ? sqlite3_errcode(raw) & 0xff : rc & 0xff, std::move(message), target);
  };
  if (rc != SQLITE_OK) return failure(raw ? sqlite_error(raw) : sqlite3_errstr(rc));
  auto stmt = prepare_statement(db.get(), "VACUUM INTO ?1");
  if (!stmt) return failure(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, target.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return failure(sqlite_error(db.get()));
  return {};
}

// The names of a table's columns, generated ones aside.
std::expected<std::vector<std::string>, std::string> column_names(sqlite3* db, const std::string& table) {
  auto stmt = prepare_statement(db, "SELECT name FROM pragma_table_info(?1)");
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, table.c_str(), -1, SQLITE_STATIC);
  std::vector<std::string> names;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) names.push_back(column_text(stmt->get(), 0));
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  return names;
}

// "UPDATE OR IGNORE t SET c = CASE WHEN length(c) > kept THEN substr(c, 1, kept) ELSE c END, ...
// WHERE length(c) > kept OR ...": one pass over the table. A row the cut would make break a UNIQUE
// index keeps its values.
std::string shortening_update(const std::string& table, const std::vector<std::string>& columns, std::size_t kept) {
  std::string sets;
  std::string where;
  for (const auto& column : columns) {
    const std::string c = quoted_name(column);
    sets += fmt::format("{}{} = CASE WHEN length({}) > {} THEN substr({}, 1, {}) ELSE {} END", sets.empty() ? "" : ", ", c,
                        c, kept, c, kept, c);
    where += fmt::format("{}length({}) > {}", where.empty() ? "" : " OR ", c, kept);
  }
  return fmt::format("UPDATE OR IGNORE {} SET {} WHERE {}", quoted_name(table), sets, where);
}

// Cuts every text of the copy longer than `value_limit` / 4 characters to that many (no character
// takes more than four bytes), and every blob longer than that many bytes likewise: the page reads
// a text's start only, and a value beyond its limit would stop every query that reads it. The
// store's own triggers, checks and foreign keys do not run on the copy.
SqlDone shorten_long_values(const fs::path& copy, std::size_t value_limit) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  auto tables = query_schema_objects(db.get(),
                                     "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE VIRTUAL%'");
  if (!tables) return std::unexpected(tables.error());
  if (auto begun = run_script(db.get(), "PRAGMA foreign_keys = OFF; PRAGMA ignore_check_constraints = ON; BEGIN"); !begun) return begun;
  for (const auto& table : *tables) {
    auto columns = column_names(db.get(), table.name);
    if (!columns) return std::unexpected(columns.error());
    if (columns->empty()) continue;
    if (auto cut = run_script(db.get(), shortening_update(table.name, *columns, value_limit / 4)); !cut) return cut;
  }
  return run_script(db.get(), "COMMIT");
}

}  // namespace

std::expected<HeldSnapshot, std::string> snapshot_quicken_store(const fs::path& path, const fs::path& temp_folder,
                                                                   std::size_t value_limit) {
  auto store = store_file(path);
  if (!store) return std::unexpected(store.error());
  auto snapshot = create_private_file(temp_folder);
  if (!snapshot) return snapshot;
  auto copied = copy_store(*store, snapshot->file);
  if (copied) copied = shorten_long_values(snapshot->file, value_limit);
  if (!copied) {
    delete_quicken_snapshot(snapshot->file);
    return std::unexpected(copied.error());
  }
  return snapshot;
}

void delete_quicken_snapshot(const fs::path& snapshot) {
  std::error_code ec;
  fs::remove(snapshot, ec);
  fs::remove(snapshot.parent_path(), ec);
}

void remove_leftover_snapshots(const fs::path& temp_folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(temp_folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_snapshot_folder_name(it->path().filename().native())) found.push_back(it->path());
  for (const auto& folder : found) {
    auto held = open_own_folder(folder);
    if (held && ::flock(held->get(), LOCK_EX | LOCK_NB) == 0) fs::remove_all(folder, ec);
  }
}
