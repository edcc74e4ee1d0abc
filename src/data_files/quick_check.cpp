/*
 * Runs SQLite's quick check and quotes what it finds. After an "ok", it records the connection's
 * change count and schema version, so a later check on the same connection can be answered without
 * rereading the file. mark_quick_check_ok must run before quick_check_still_ok can return true.
 */
#include "data_files/quick_check.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "base/statement.h"

namespace {

// SQLite's heading ("*** in database main ***") and the first findings after it.
constexpr std::size_t kLinesQuoted = 4;

// A mark needs both numbers. Without the schema version no mark is kept, and quick_check_still_ok
// then answers false.
std::optional<QuickCheckMark> mark_now(const Connection& conn) {
  auto schema = query_int(conn.get(), "PRAGMA schema_version");
  if (!schema) return std::nullopt;
  return QuickCheckMark{sqlite3_total_changes64(conn.get()), *schema};
}

}  // namespace

std::expected<std::optional<std::string>, std::string> quick_check_first_row(sqlite3* db) {
  auto stmt = prepare_statement(db, kQuickCheck);
  if (!stmt) return std::unexpected(stmt.error());
  int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return std::optional<std::string>{};
  if (rc != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return std::optional<std::string>(column_text(stmt->get(), 0));
}

std::string quick_check_findings(std::string_view first_row) {
  std::string quoted;
  std::size_t lines = 0;
  // Lines are the pieces between newlines, including an empty one after a trailing newline. For
  // example, a row of six lines quotes four and adds "and 2 more".
  for (std::size_t start = 0; start <= first_row.size(); ++lines) {
    const std::size_t end = std::min(first_row.find('\n', start), first_row.size());
    if (lines < kLinesQuoted) quoted += (lines == 0 ? "" : "\n") + quoted_piece(first_row.substr(start, end - start));
    start = end + 1;
  }
  if (lines > kLinesQuoted) quoted += fmt::format("\nand {} more", lines - kLinesQuoted);
  return quoted;
}

void mark_quick_check_ok(Connection& conn) { conn.quick_check_ok = mark_now(conn); }

bool quick_check_still_ok(const Connection& conn) {
  if (!conn.quick_check_ok) return false;
  auto now = mark_now(conn);
  return now && now->total_changes == conn.quick_check_ok->total_changes &&
         now->schema_version == conn.quick_check_ok->schema_version;
}
