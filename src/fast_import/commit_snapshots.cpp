/*
 * Rebuilds the month-end balance snapshots of every account inside the caller's transaction. For
 * each account, AccountRebuild may first delete the snapshots from the changed month onward, then
 * resumes from the last remaining snapshot (or from zero at `start`). It walks month by month up
 * to `today`, adding each day's sum to a running balance and writing one row per month. The daily
 * sums come either from a date-sorted map built in memory or from a GROUP BY query on the file.
 * The four statements are prepared once and reset after each use, so they can be rebound for every
 * account.
 */
#include "fast_import/commit_snapshots.h"

#include <charconv>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/statement.h"

namespace {

// The inner MIN gives each account's first date; the outer MIN is NULL when no account has a
// transaction.
constexpr const char* kEarliest =
    "SELECT MIN((SELECT MIN(t.date) FROM transactions t WHERE t.account_id = a.id)) FROM accounts a";
constexpr const char* kInsert = "INSERT OR REPLACE INTO balance_snapshots (account_id, asof, balance) VALUES (?,?,?)";
constexpr const char* kDeleteFrom = "DELETE FROM balance_snapshots WHERE account_id = ? AND asof >= ?";
constexpr const char* kLast =
    "SELECT asof, balance FROM balance_snapshots WHERE account_id = ? ORDER BY asof DESC LIMIT 1";
// Uses strictly later days, so a day already counted in the last snapshot's balance is not added
// twice.
constexpr const char* kDailySums =
    "SELECT date, SUM(amount) FROM transactions WHERE account_id = ? AND date > ? GROUP BY date ORDER BY date";

// A signed decimal piece of a date ("+" or "-" allowed, digits only), or the fallback.
int date_piece(std::string_view date, std::size_t at, std::size_t length, int fallback) {
  if (date.size() < at + length) return fallback;
  std::string_view piece = date.substr(at, length);
  if (piece.starts_with('+')) piece.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return fallback;
  return value;
}

struct Month {
  int year;
  int month;

  // An unreadable date falls back to January 1970.
  static Month of(std::string_view date) { return {date_piece(date, 0, 4, 1970), date_piece(date, 5, 2, 1)}; }
  Month next() const { return month == 12 ? Month{year + 1, 1} : Month{year, month + 1}; }
  // February has 29 days in 2024 and 2000 but 28 in 1900; a month outside 1..12 counts 31 days.
  int days() const {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
  }
  // Zero padding keeps text comparison in date order: {2024, 3}.day(31) is "2024-03-31".
  std::string day(int d) const { return fmt::format("{:04}-{:02}-{:02}", year, month, d); }
};

struct Statements {
  Statement insert, delete_from, last, daily;
};

std::expected<Statements, std::string> prepare_all(sqlite3* db) {
  Statements s;
  for (auto [stmt, sql] : {std::pair{&s.insert, kInsert}, std::pair{&s.delete_from, kDeleteFrom},
                           std::pair{&s.last, kLast}, std::pair{&s.daily, kDailySums}}) {
    auto prepared = prepare_statement(db, sql);
    if (!prepared) return std::unexpected(prepared.error());
    *stmt = std::move(*prepared);
  }
  return s;
}

void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries such as
  // `changed->substr(0, 7) + "-01"`, which are gone before the step.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::expected<std::vector<std::pair<std::string, std::int64_t>>, std::string> file_daily_sums(
    sqlite3* db, sqlite3_stmt* stmt, std::int64_t account, const std::string& since) {
  sqlite3_bind_int64(stmt, 1, account);
  bind_text(stmt, 2, since);
  std::vector<std::pair<std::string, std::int64_t>> sums;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) sums.emplace_back(column_text(stmt, 0), sqlite3_column_int64(stmt, 1));
  // The message is taken before the reset, and the reset lets the statement be rebound for the
  // next account.
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite_error(db);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return std::unexpected(std::move(error));
  return sums;
}

class AccountRebuild {
 public:
  // Keeps a reference to `today`, so the caller's string must outlive the object.
  AccountRebuild(sqlite3* db, Statements& s, const std::string& today) : db_(db), s_(s), today_(today) {}

  std::expected<std::size_t, std::string> run(std::int64_t account, const std::string* changed,
                                              const DailySums* fresh, const std::string& start) {
    // A changed date of "2024-03-17" deletes every snapshot from "2024-03-01" on, so March and the
    // later months are rewritten.
    if (changed) {
      sqlite3_bind_int64(s_.delete_from.get(), 1, account);
      bind_text(s_.delete_from.get(), 2, changed->substr(0, 7) + "-01");
      if (auto done = step_to_end(db_, s_.delete_from.get()); !done) return std::unexpected(done.error());
    }
    // Without a remaining snapshot, the balance starts at 0 in the month of `start` and every
    // daily sum counts.
    std::string since = "0000-00-00";
    std::int64_t balance = 0;
    Month month = Month::of(start);
    sqlite3_stmt* last = s_.last.get();
    sqlite3_bind_int64(last, 1, account);
    int rc = sqlite3_step(last);
    if (rc == SQLITE_ROW) {
      since = column_text(last, 0);
      balance = sqlite3_column_int64(last, 1);
      // A last snapshot at "2024-02-29" resumes in {2024, 3} with its balance.
      month = Month::of(since).next();
    }
    std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite_error(db_);
    sqlite3_reset(last);
    if (!error.empty()) return std::unexpected(std::move(error));
    // A last snapshot on or after today leaves the account as it is.
    if (rc == SQLITE_ROW && since >= today_) return 0;

    std::vector<std::pair<std::string, std::int64_t>> sums;
    if (fresh) {
      // upper_bound keeps only days after `since`, which matches the `date > ?` of the query.
      for (auto it = fresh->upper_bound(since); it != fresh->end(); ++it) sums.emplace_back(*it);
    } else {
      auto read = file_daily_sums(db_, s_.daily.get(), account, since);
      if (!read) return std::unexpected(read.error());
      sums = std::move(*read);
    }
    return write_months(account, month, balance, sums);
  }

 private:
  // Needs `sums` in date order, and both sources give that. With today "2024-05-10", May's row is
  // dated "2024-05-10" and the loop stops at "2024-06-01". A starting month after today writes
  // nothing.
  std::expected<std::size_t, std::string> write_months(std::int64_t account, Month month, std::int64_t balance,
                                                       const std::vector<std::pair<std::string, std::int64_t>>& sums) {
    std::size_t written = 0;
    std::size_t next_sum = 0;
    for (;; month = month.next()) {
      if (month.day(1) > today_) return written;
      std::string asof = month.day(month.days());
      if (asof > today_) asof = today_;
      // Adds every day up to this month's asof before the row is written.
      for (; next_sum < sums.size() && sums[next_sum].first <= asof; ++next_sum) balance += sums[next_sum].second;
      sqlite3_stmt* insert = s_.insert.get();
      sqlite3_bind_int64(insert, 1, account);
      bind_text(insert, 2, asof);
      sqlite3_bind_int64(insert, 3, balance);
      if (auto done = step_to_end(db_, insert); !done) return std::unexpected(done.error());
      ++written;
    }
  }

  sqlite3* db_;
  Statements& s_;
  const std::string& today_;
};

// Points into the map, or null when the key is absent.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::int64_t key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> earliest_txn_date(sqlite3* db) { return query_text(db, kEarliest); }

std::expected<bool, std::string> txn_exists_upto(sqlite3* db, std::int64_t account_id, std::int64_t id) {
  auto stmt = prepare_statement(db, "SELECT EXISTS(SELECT 1 FROM transactions WHERE account_id = ? AND id <= ?)");
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_int64(stmt->get(), 1, account_id);
  sqlite3_bind_int64(stmt->get(), 2, id);
  if (sqlite3_step(stmt->get()) != SQLITE_ROW) return std::unexpected(sqlite_error(db));
  return sqlite3_column_int64(stmt->get(), 0) != 0;
}

std::expected<std::size_t, std::string> rebuild_balance_snapshots(
    sqlite3* db, const std::unordered_map<std::int64_t, std::string>& changed_months,
    const std::unordered_map<std::int64_t, DailySums>& fresh_daily, const std::optional<std::string>& start,
    const std::string& today) {
  // Without a start, nothing is read or written.
  if (!start) return 0;
  auto accounts = query_ids(db, "SELECT id FROM accounts");
  if (!accounts) return std::unexpected(accounts.error());
  auto statements = prepare_all(db);
  if (!statements) return std::unexpected(statements.error());
  AccountRebuild rebuild(db, *statements, today);
  std::size_t written = 0;
  for (std::int64_t account : *accounts) {
    // The account's earliest imported date acts as its changed date; a null pointer keeps its
    // remaining snapshots.
    auto rows = rebuild.run(account, find_in(changed_months, account), find_in(fresh_daily, account), *start);
    if (!rows) return std::unexpected(rows.error());
    written += *rows;
  }
  return written;
}

std::expected<std::size_t, std::string> update_balance_snapshots(sqlite3* db, BalanceAggregate& aggregate,
                                                                 std::int64_t t0,
                                                                 const std::optional<std::string>& earliest_before,
                                                                 const std::string& today) {
  // Sums are moved out of `aggregate.daily`, which is why the aggregate is taken by non-const
  // reference.
  std::unordered_map<std::int64_t, DailySums> fresh;
  for (auto& [account, sums] : aggregate.daily) {
    // Ids start at 1: a file that held no transaction has nothing to look up.
    auto exists = t0 < 1 ? false : txn_exists_upto(db, account, t0);
    if (!exists) return std::unexpected(exists.error());
    if (!*exists) fresh.emplace(account, std::move(sums));
  }
  // ISO dates compare as text: an earliest_before of "2023-07-02" and an import reaching
  // "2022-11-05" start at "2022-11-05".
  std::optional<std::string> start = earliest_before;
  for (const auto& [account, date] : aggregate.earliest)
    if (!start || date < *start) start = date;
  return rebuild_balance_snapshots(db, aggregate.earliest, fresh, start, today);
}
