#include "fast_import/duplicate_window.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/day_number.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/text_space.h"

namespace {

// Without ORDER BY: SQLite would sort a large window in a temporary B-tree, while the rows
// mostly arrive in id order already; read() puts them in id order itself. Payee names come from
// the payees read once (PayeeNames) instead of a join on every row.
constexpr std::string_view kWindowQuery =
    "SELECT t.id, t.date, t.amount, t.import_fp, t.payee_id FROM transactions t\n"
    "WHERE t.account_id = ?1 AND t.date BETWEEN date(?2, '-3 days') AND date(?3, '+3 days') AND t.inv_id IS NULL";

constexpr std::string_view kCurrencyQuery = "SELECT currency FROM accounts WHERE id = ?1";

// Days apart that still make a possible duplicate.
constexpr std::int64_t kNearDays = 3;

// A stored fingerprint as its value; only eight lower-case hexadecimal digits can equal a staged one.
std::optional<std::uint32_t> fingerprint_value(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The date of a stored "YYYY-MM-DD" text; none for any other text.
std::optional<PackedDate> canonical_date(std::string_view text) {
  if (text.size() != kDateTextBytes || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  for (std::size_t i = 0, part = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) {
      ++part;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    parts[part] = parts[part] * 10 + (text[i] - '0');
  }
  PackedDate date = pack_date(parts[0], parts[1], parts[2]);
  if (date == 0) return std::nullopt;
  return date;
}

// The minor digits of the account's currency (USD when it has none).
std::expected<int, std::string> account_digits(sqlite3* db, std::int64_t account_id) {
  auto stmt = prepare_statement(db, kCurrencyQuery);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_int64(stmt->get(), 1, account_id);
  int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  std::string_view code = rc == SQLITE_ROW ? column_text_view(stmt->get(), 0) : std::string_view{};
  return currency_digits(code.empty() ? "USD" : code);
}

}  // namespace

std::expected<DuplicateWindow, std::string> DuplicateWindow::read(sqlite3* db, std::int64_t account_id,
                                                                 std::string_view first, std::string_view last,
                                                                 std::size_t expected_rows, PayeeNames& payees) {
  auto stmt = prepare_statement(db, kWindowQuery);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_stmt* s = stmt->get();
  sqlite3_bind_int64(s, 1, account_id);
  sqlite3_bind_text(s, 2, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
  DuplicateWindow window;
  window.payees_ = &payees;
  auto digits = account_digits(db, account_id);
  if (!digits) return std::unexpected(digits.error());
  window.digits_ = *digits;
  std::vector<std::optional<std::uint32_t>> fingerprints;
  std::vector<std::int64_t> days;
  window.txns_.reserve(expected_rows);
  fingerprints.reserve(expected_rows);
  days.reserve(expected_rows);
  std::unordered_map<std::uint32_t, std::string> odd_dates;  // by reading position
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    WindowRow row = read_window_txn_row(s, payees);
    if (row.odd_date) odd_dates.emplace(static_cast<std::uint32_t>(window.txns_.size()), std::move(*row.odd_date));
    window.txns_.push_back(row.txn);
    fingerprints.push_back(row.fingerprint);
    days.push_back(row.day);
  }
  if (rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  std::vector<std::uint32_t> order(window.txns_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto by_id = [&](std::uint32_t a, std::uint32_t b) { return window.txns_[a].id < window.txns_[b].id; };
  if (!std::is_sorted(order.begin(), order.end(), by_id)) {
    std::sort(order.begin(), order.end(), by_id);
    std::vector<Existing> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t i : order) sorted.push_back(window.txns_[i]);
    window.txns_ = std::move(sorted);
  }
  for (std::uint32_t i = 0; i < order.size(); ++i)
    if (auto odd = odd_dates.find(order[i]); odd != odd_dates.end()) window.odd_dates_.emplace(i, std::move(odd->second));
  window.by_fp_ = FingerprintTable(window.txns_.size());
  window.by_amount_day_.reserve(window.txns_.size());
  for (std::uint32_t i = 0; i < window.txns_.size(); ++i) {
    if (fingerprints[order[i]]) window.by_fp_.add(*fingerprints[order[i]], i);
    window.by_amount_day_.push_back(ByAmountDay{window.txns_[i].amount, days[order[i]], i});
  }
  std::sort(window.by_amount_day_.begin(), window.by_amount_day_.end());
  window.used_.assign(window.txns_.size(), 0);
  return window;
}

DuplicateWindow::WindowRow DuplicateWindow::read_window_txn_row(sqlite3_stmt* stmt, const PayeeNames& payees) {
  std::int32_t payee =
      sqlite3_column_type(stmt, 4) == SQLITE_NULL ? -1 : payees.position_of(sqlite3_column_int64(stmt, 4));
  std::string_view date = column_text_view(stmt, 1);
  auto packed = canonical_date(date);
  return WindowRow{Existing{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 2), packed.value_or(0), payee},
                   day_number(date), fingerprint_value(column_text_view(stmt, 3)),
                   packed ? std::nullopt : std::optional<std::string>(date)};
}

std::string DuplicateWindow::date_of(std::uint32_t position) const {
  if (txns_[position].date != 0) return date_text(txns_[position].date);
  auto odd = odd_dates_.find(position);
  return odd == odd_dates_.end() ? std::string() : odd->second;
}

std::optional<DuplicateMatch> DuplicateWindow::match(const StagedRows& rows, const StagedRow& row) {
  if (txns_.empty()) return std::nullopt;
  // Stored amounts are in the account's minor units, staged ones in hundredths.
  std::int64_t amount = hundredths_in_digits(row.amount, digits_);
  if (auto m = same_fingerprint(row, amount)) return m;
  std::int64_t day = day_number(row.date);
  if (auto m = same_day(rows, row, amount, day)) return m;
  return near_day(amount, day);
}

std::optional<DuplicateMatch> DuplicateWindow::same_fingerprint(const StagedRow& row, std::int64_t amount) {
  if (!row.has_import_fp) return std::nullopt;
  auto position = by_fp_.find(row.import_fp);
  if (!position) return std::nullopt;
  const Existing& first = txns_[*position];
  if (first.date != row.date || first.amount != amount) return std::nullopt;
  used_[*position] = 1;
  return DuplicateMatch{DuplicateKind::same_fingerprint, {}};
}

std::optional<DuplicateMatch> DuplicateWindow::same_day(const StagedRows& rows, const StagedRow& row,
                                                        std::int64_t amount, std::int64_t day) {
  auto [begin, end] = with_amount_day(amount, day);
  std::optional<std::string> row_key;
  for (const ByAmountDay* p = begin; p != end; ++p) {
    if (used_[p->position]) continue;
    std::int32_t payee = txns_[p->position].payee;
    bool matches = !row.payee.present() || payee < 0;
    if (!matches) {
      if (!row_key) row_key = payee_key(rows.get(row.payee));
      matches = payees_->key(payee) == *row_key;
    }
    if (matches) {
      used_[p->position] = 1;
      return DuplicateMatch{DuplicateKind::same_day, {}};
    }
  }
  return std::nullopt;
}

std::optional<DuplicateMatch> DuplicateWindow::near_day(std::int64_t amount, std::int64_t day) {
  std::optional<std::uint32_t> best;
  for (std::int64_t d = day - kNearDays; d <= day + kNearDays; ++d) {
    auto [begin, end] = with_amount_day(amount, d);
    auto unused = std::find_if(begin, end, [this](const ByAmountDay& e) { return !used_[e.position]; });
    if (unused != end && (!best || unused->position < *best)) best = unused->position;
  }
  if (!best) return std::nullopt;
  used_[*best] = 1;
  const Existing& e = txns_[*best];
  std::string_view payee = e.payee < 0 ? std::string_view{} : std::string_view(payees_->name(e.payee));
  return DuplicateMatch{DuplicateKind::near_day, std::string(trim(fmt::format("Looks like {} {}", date_of(*best), payee)))};
}

std::pair<const DuplicateWindow::ByAmountDay*, const DuplicateWindow::ByAmountDay*> DuplicateWindow::with_amount_day(
    std::int64_t amount, std::int64_t day) const {
  const ByAmountDay* first = by_amount_day_.data();
  const ByAmountDay* last = first + by_amount_day_.size();
  const ByAmountDay* lo = std::lower_bound(first, last, ByAmountDay{amount, day, 0});
  const ByAmountDay* hi = std::lower_bound(lo, last, ByAmountDay{amount, day + 1, 0});
  return {lo, hi};
}

