// Month-end balance snapshots after a host import, written inside the commit's transaction:
// every account is brought up to `today`, from the first month the import changed on. Accounts
// whose whole history is the import are rebuilt from sums computed in memory; the others read
// their daily sums from the file, only after their last remaining snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

using DailySums = std::map<std::string, std::int64_t>;  // date to the sum of that day's amounts

// What the import adds to each account, by account id.
struct BalanceAggregate {
  std::unordered_map<std::int64_t, std::int64_t> totals;
  std::unordered_map<std::int64_t, std::string> earliest;  // the earliest date it touches
  std::unordered_map<std::int64_t, DailySums> daily;
};

// The earliest transaction date of the file; none for a file without transactions.
std::expected<std::optional<std::string>, std::string> earliest_txn_date(sqlite3* db);

std::expected<bool, std::string> txn_exists_upto(sqlite3* db, std::int64_t account_id, std::int64_t id);

// Rewrites the snapshots of every account from its changed month (or its last snapshot) up to
// `today`; answers the number of rows written. Nothing without a start.
std::expected<std::size_t, std::string> rebuild_balance_snapshots(
    sqlite3* db, const std::unordered_map<std::int64_t, std::string>& changed_months,
    const std::unordered_map<std::int64_t, DailySums>& fresh_daily, const std::optional<std::string>& start,
    const std::string& today);

// The engine's snapshot step: picks the accounts whose history is the import alone (no
// transaction with an id up to t0), finds the start, and rebuilds.
std::expected<std::size_t, std::string> update_balance_snapshots(sqlite3* db, BalanceAggregate& aggregate,
                                                                 std::int64_t t0,
                                                                 const std::optional<std::string>& earliest_before,
                                                                 const std::string& today);
