#include "data_files/vacuum_into.h"

#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "data_files/change_in_progress.h"
#include "data_files/copy_trouble.h"

namespace fs = std::filesystem;

namespace {

// The books are the user's alone: copies are made readable by nobody else.
constexpr mode_t kCopyMode = 0600;

std::expected<void, std::string> run_vacuum_into(sqlite3* db, const fs::path& target) {
  auto stmt = prepare_statement(db, "VACUUM INTO ?1");
  if (!stmt) return std::unexpected(stmt.error());
  // The connection reads file names as URIs; the target is a path.
  sqlite3_bind_text(stmt->get(), 1, sqlite_file_uri(target).c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return std::unexpected(copy_trouble(db, target));
  return {};
}

}  // namespace

std::expected<CopyOutcome, std::string> vacuum_into(const Connection& conn, const fs::path& target) {
  if (auto idle = no_change_in_progress(conn); !idle) return std::unexpected(idle.error());
  // VACUUM INTO accepts an existing empty file, which the temporary file is.
  return copy_into_place(target, kCopyMode,
                         [&](const TemporaryFile& partial) { return run_vacuum_into(conn.get(), partial.path); });
}
