/*
 * Rebuilds month balances by reading each account's transactions in date order while keeping a
 * running total. Each time the month changes, and once after the last row, the total so far is
 * written as the balance of the month just finished. The two statements are prepared once and
 * shared by every account; each is reset before its next use.
 */
#include "native_bench/bench_snapshots.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/statement.h"
#include "fast_import/commit_result.h"

namespace {

constexpr const char* kInsert = "INSERT OR REPLACE INTO balance_snapshots (account_id, asof, balance) VALUES (?,?,?)";
constexpr const char* kRows = "SELECT date, amount FROM transactions WHERE account_id=? ORDER BY date, id";

std::expected<void, std::string> write_month(sqlite3* db, sqlite3_stmt* insert, std::int64_t account,
                                             const std::string& month, std::int64_t balance) {
  // A month "2005-03" becomes the as-of date "2005-03-28"; SQLITE_STATIC is enough because asof
  // outlives the step in write_month.
  std::string asof = month + "-28";
  sqlite3_bind_int64(insert, 1, account);
  sqlite3_bind_text(insert, 2, asof.data(), static_cast<int>(asof.size()), SQLITE_STATIC);
  sqlite3_bind_int64(insert, 3, balance);
  return step_to_end(db, insert);
}

std::expected<void, std::string> rebuild_account(sqlite3* db, sqlite3_stmt* rows, sqlite3_stmt* insert,
                                                 std::int64_t account) {
  sqlite3_bind_int64(rows, 1, account);
  std::int64_t balance = 0;
  std::optional<std::string> current;
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    // Dates are "YYYY-MM-DD"; a shorter text counts as a month of its own.
    std::string month = column_text(rows, 0).substr(0, 7);
    // The write comes before this row's amount is added. Rows of +100 on 2005-01-05, -30 on
    // 2005-01-20 and +50 on 2005-02-01 write 70 for 2005-01 when the third row arrives, then 120
    // for 2005-02 after the loop.
    if (current && *current != month)
      if (auto done = write_month(db, insert, account, *current, balance); !done) {
        sqlite3_reset(rows);
        return done;
      }
    balance += sqlite3_column_int64(rows, 1);
    current = std::move(month);
  }
  // The error text is taken before sqlite3_reset, which leaves the statement ready for the next
  // account.
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite_error(db);
  sqlite3_reset(rows);
  if (rc != SQLITE_DONE) return std::unexpected(std::move(error));
  // An account with no transactions writes no row.
  if (current) return write_month(db, insert, account, *current, balance);
  return {};
}

}  // namespace

std::expected<double, std::string> bench_rebuild_snapshots(sqlite3* db) {
  auto start = std::chrono::steady_clock::now();
  auto accounts = query_ids(db, "SELECT id FROM accounts");
  if (!accounts) return std::unexpected(accounts.error());
  auto rows = prepare_statement(db, kRows);
  if (!rows) return std::unexpected(rows.error());
  auto insert = prepare_statement(db, kInsert);
  if (!insert) return std::unexpected(insert.error());
  for (std::int64_t account : *accounts)
    if (auto done = rebuild_account(db, rows->get(), insert->get(), account); !done)
      return std::unexpected(done.error());
  return ms_since(start);
}
