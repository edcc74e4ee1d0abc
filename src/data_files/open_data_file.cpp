#include "data_files/open_data_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include <fmt/format.h>

#include "base/bounded_printf.h"
#include "base/copy_bytes.h"
#include "base/file_hold.h"
#include "base/linear_text_functions.h"
#include "base/name_key_function.h"
#include "base/regular_file.h"
#include "base/sql_quote.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "base/stoppable_patterns.h"
#include "data_files/bounded_wait_vfs.h"
#include "data_files/busy_timeout.h"
#include "data_files/daily_backup.h"
#include "data_files/data_file_paths.h"
#include "data_files/foreign_database.h"
#include "data_files/leftover_copies.h"
#include "data_files/open_failure_text.h"
#include "data_files/quick_check.h"
#include "data_files/sqlite_header.h"
#include "data_files/wal_emptied_at_commit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr const char* kStaleTriggers =
    "SELECT name FROM main.sqlite_master WHERE type = 'trigger' AND name LIKE 'undo\\_%' ESCAPE '\\'";

std::string could_not_open(std::string_view reason) {
  return fmt::format(
      "Could not open this data file ({}). If it is damaged, restore from the newest file in the .backups folder "
      "next to the data file.",
      reason);
}

std::string errmsg(const Connection& conn) { return sqlite3_errmsg(conn.get()); }

std::string read_trigger_name(sqlite3_stmt* row) { return column_text(row, 0); }

// Undo triggers live in the temporary schema; one in the main schema is a leftover.
std::expected<void, std::string> drop_stale_undo_triggers(const Connection& conn) {
  std::vector<std::string> names;
  {
    auto stmt = prepare_statement(conn.get(), kStaleTriggers);
    if (!stmt) return std::unexpected(stmt.error());
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) names.push_back(read_trigger_name(stmt->get()));
    if (rc != SQLITE_DONE) return std::unexpected(errmsg(conn));
  }
  for (const auto& name : names) {
    if (auto dropped = run_script(conn.get(), "DROP TRIGGER main." + quoted_name(name)); !dropped) return dropped;
  }
  return {};
}

// A check that cannot run passes: the page runs its own integrity checks after start-up.
std::expected<void, std::string> check_integrity(Connection& conn) {
  auto first = quick_check_first_row(conn.get());
  if (!first || !*first) return {};
  if (**first == "ok") {
    mark_quick_check_ok(conn);
    return {};
  }
  return std::unexpected(fmt::format(
      "This data file failed SQLite quick_check ({}). Restore from the newest file in the .backups folder next to "
      "the data file.",
      quick_check_findings(**first)));
}

// SQLite opens a file it may not write for reading only, without a word; the page's first edit
// would then fail with SQLite's own text.
std::expected<void, std::string> check_writable(const Connection& conn, const fs::path& path) {
  if (sqlite3_db_readonly(conn.get(), "main") != 1) return {};
  const int err = ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
  const char* reason = err == EROFS    ? "it is on a disk or share that is read-only"
                       : err == EACCES ? "you do not have permission to change it"
                                       : "it can only be read";
  return std::unexpected(fmt::format(
      "This data file cannot be changed: {}. Copy it to a folder where you can change files and open the copy, "
      "or restore a backup to a new file.",
      reason));
}

// Another name of an open file (a hard link, a symlink, another path to its folder) has a lock file
// of its own; the hold on the file itself refuses it. A file that cannot be held is opened as before:
// one that cannot be opened for writing is refused below as one that cannot be changed.
std::expected<void, std::string> hold_file(Connection& conn, const fs::path& path) {
  auto hold = FileHold::take(path);
  if (hold) {
    conn.db.get_deleter().hold = std::move(*hold);
    refuse_commits_once_moved(conn.get(), *conn.hold());
    return {};
  }
  if (hold.error() == EWOULDBLOCK) return std::unexpected(std::string(kFileBusyMessage));
  return {};
}

void make_todays_backup(const Connection& conn, const fs::path& path) {
  auto version = query_user_version(conn);
  if (!version || *version < 1) return;
  if (auto made = back_up_today(conn, path); !made) std::cerr << "backup failed: " << made.error() << std::endl;
}

// A file with no schema object holds nothing of anyone's books: a new file SQLite has only begun.
bool holds_no_schema(const fs::path& path) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(sqlite_file_uri(path, "immutable=1").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return false;
  auto objects = query_int(db.get(), "SELECT count(*) FROM sqlite_schema");
  return objects && *objects == 0;
}

bool is_empty_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec;
}

// What an open may make: the lock file, the file itself at a new path, and the WAL and WAL index
// SQLite keeps beside the file's real path. A failed open removes what it made (a full disk leaves
// an empty database of one page, an empty WAL and a WAL index of a few bytes), so that it leaves the
// place as it found it; a file that holds a schema, or a WAL that holds anything, stays, for SQLite
// to recover.
class MadeByOpen {
 public:
  explicit MadeByOpen(const fs::path& path) {
    const Candidate candidates[] = {{lock_path(path), nullptr},
                                    {path, holds_no_schema},
                                    {sqlite_companion(path, "-wal"), is_empty_file},
                                    {sqlite_companion(path, "-shm"), nullptr}};
    for (const auto& candidate : candidates)
      if (!anything_at(candidate.path)) absent_.push_back(candidate);
  }

  void remove() const {
    for (const auto& [path, may_go] : absent_) {
      std::error_code ec;
      if (may_go == nullptr || (fs::is_regular_file(path, ec) && may_go(path))) fs::remove(path, ec);
    }
  }

 private:
  struct Candidate {
    fs::path path;
    bool (*may_go)(const fs::path&);  // null: it goes whatever it holds
  };
  std::vector<Candidate> absent_;
};

// A folder or a FIFO at the path would be locked beside and then fail in SQLite's words, or wait.
std::expected<void, std::string> check_regular_or_absent(const fs::path& path) {
  std::error_code ec;
  const auto type = fs::status(path, ec).type();
  if (type == fs::file_type::regular || type == fs::file_type::not_found || ec) return {};
  return std::unexpected(not_a_file_text(path, type));
}

}  // namespace

std::expected<OpenedDb, std::string> open_data_file(const fs::path& path, ConnectionGuard install_guard) {
  // Such a path would reach the system cut short, naming another file.
  if (path.native().find('\0') != std::string::npos) return std::unexpected(could_not_open("path holds a NUL byte"));
  // Before the lock file is made and before SQLite writes a byte.
  if (auto regular = check_regular_or_absent(path); !regular) return std::unexpected(regular.error());
  if (auto checked = check_not_other_programs_database(path); !checked) return std::unexpected(checked.error());
  const MadeByOpen made(path);
  auto lock = LockFile::open(lock_path(path));
  if (!lock) return std::unexpected(lock_file_failure_text(path, lock.error()));
  if (!lock->try_lock()) return std::unexpected(std::string(kFileBusyMessage));
  auto opened = open_locked_data_file(path, std::move(*lock), install_guard);
  if (!opened) made.remove();
  return opened;
}

// `conn` is a local and `lock` a parameter, so on every failure the connection closes before
// the lock is released.
std::expected<OpenedDb, std::string> open_locked_data_file(const fs::path& path, LockFile lock,
                                                           ConnectionGuard install_guard) {
  // What killed copies left beside the file and among its backups goes at every open.
  remove_leftover_copies(path.parent_path());
  remove_leftover_copies(backups_folder(path));
  sqlite3* raw = nullptr;
  // A path is a path: "file:hist.db" names a file of that name, not the URI of hist.db.
  int rc = sqlite3_open_v2(sqlite_file_uri(path).c_str(), &raw, kOpenFlags, bounded_wait_vfs_name());
  Connection conn;
  conn.db.reset(raw);
  if (rc != SQLITE_OK) return std::unexpected(could_not_open(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  // Before SQLite reads a page: the lock file above is the name's, this is the file's own.
  if (auto held = hold_file(conn, path); !held) return std::unexpected(held.error());
  // The file may have been swapped since it was checked by its path.
  if (auto checked = check_opened_not_other_programs_database(conn.get(), path); !checked)
    return std::unexpected(checked.error());
  if (auto header = check_header(conn.get()); !header) return std::unexpected(header.error());
  if (auto writable = check_writable(conn, path); !writable) return std::unexpected(writable.error());
  install_guard(conn);
  if (auto linear = use_linear_text_functions(conn.get()); !linear) return std::unexpected(could_not_open(linear.error()));
  if (auto bounded = use_bounded_printf(conn.get()); !bounded) return std::unexpected(could_not_open(bounded.error()));
  if (auto patterns = use_stoppable_patterns(conn.get()); !patterns) return std::unexpected(could_not_open(patterns.error()));
  if (auto names = use_name_key_function(conn.get()); !names) return std::unexpected(could_not_open(names.error()));
  const std::string settings =
      fmt::format("PRAGMA foreign_keys = ON; PRAGMA busy_timeout = {}; PRAGMA journal_mode = WAL;", kBusyTimeoutMs);
  if (auto set = run_script(conn.get(), settings); !set)
    return std::unexpected(sqlite_open_failure_text(conn.get(), path, set.error()));
  empty_wal_at_each_commit(conn.get());
  if (auto dropped = drop_stale_undo_triggers(conn); !dropped)
    return std::unexpected(sqlite_open_failure_text(conn.get(), path, dropped.error()));
  if (auto checked = check_integrity(conn); !checked) return std::unexpected(checked.error());
  make_todays_backup(conn, path);
  return OpenedDb{std::move(conn), std::move(lock)};
}

bool is_sqlite_file(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  auto file = open_regular_file(path);
  if (!file) return false;
  std::array<unsigned char, kSqliteHeader.size()> header{};
  int error = 0;
  const std::size_t got = read_up_to(file->get(), reinterpret_cast<char*>(header.data()), header.size(), error);
  return got == header.size() && header == kSqliteHeader;
}

std::expected<std::int64_t, std::string> query_user_version(const Connection& conn) {
  auto stmt = prepare_statement(conn.get(), "PRAGMA user_version");
  if (!stmt) return std::unexpected(stmt.error());
  if (sqlite3_step(stmt->get()) != SQLITE_ROW) return std::unexpected(errmsg(conn));
  return sqlite3_column_int64(stmt->get(), 0);
}
