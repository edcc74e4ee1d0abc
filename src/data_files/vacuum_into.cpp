#include "data_files/vacuum_into.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/statement.h"
#include "data_files/change_in_progress.h"

namespace fs = std::filesystem;

namespace {

// Moves `from` to `to` unless something exists at `to`. EEXIST reports a taken name.
int move_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

std::expected<void, std::string> run_vacuum_into(sqlite3* db, const fs::path& target) {
  auto stmt = prepare_statement(db, "VACUUM INTO ?1");
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return {};
}

}  // namespace

std::expected<CopyOutcome, std::string> vacuum_into(const Connection& conn, const fs::path& target) {
  if (auto idle = no_change_in_progress(conn); !idle) return std::unexpected(idle.error());
  std::string pattern = (target.parent_path() / ("." + target.filename().native() + ".XXXXXX")).native();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  ::close(fd);
  const fs::path partial(pattern);
  // VACUUM INTO accepts an existing empty file, which mkstemp has reserved for us.
  if (auto done = run_vacuum_into(conn.get(), partial); !done) {
    ::unlink(partial.c_str());
    return std::unexpected(done.error());
  }
  int err = move_no_replace(partial, target);
  if (err == 0) return CopyOutcome::written;
  ::unlink(partial.c_str());
  if (err == EEXIST) return CopyOutcome::already_there;
  return std::unexpected(std::string(std::strerror(err)));
}
