#include "fast_import/duplicate_window.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include <fmt/format.h>

#include "data_files/statement.h"
#include "fast_import/day_number.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/text_space.h"

namespace {

constexpr std::string_view kWindowQuery =
    "SELECT t.id, t.date, t.amount, t.import_fp, p.name FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id\n"
    "WHERE t.account_id = ?1 AND t.date BETWEEN date(?2, '-3 days') AND date(?3, '+3 days') AND t.inv_id IS NULL "
    "ORDER BY t.id";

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

std::string_view text_column(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

}  // namespace

std::expected<DuplicateWindow, std::string> DuplicateWindow::read(sqlite3* db, std::int64_t account_id,
                                                                 std::string_view first, std::string_view last) {
  auto stmt = prepare_statement(db, kWindowQuery);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_stmt* s = stmt->get();
  sqlite3_bind_int64(s, 1, account_id);
  sqlite3_bind_text(s, 2, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, last.data(), static_cast<int>(last.size()), SQLITE_TRANSIENT);
  DuplicateWindow window;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto position = static_cast<std::uint32_t>(window.txns_.size());
    std::string_view date = text_column(s, 1);
    std::optional<std::string> payee;
    if (sqlite3_column_type(s, 4) != SQLITE_NULL) payee = std::string(text_column(s, 4));
    window.txns_.push_back(
        Existing{std::string(date), day_number(date), sqlite3_column_int64(s, 2), std::move(payee), std::nullopt});
    if (auto fp = fingerprint_value(text_column(s, 3))) window.by_fp_.emplace_back(*fp, position);
  }
  if (rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  std::sort(window.by_fp_.begin(), window.by_fp_.end());
  window.by_amount_day_.resize(window.txns_.size());
  for (std::uint32_t i = 0; i < window.txns_.size(); ++i) window.by_amount_day_[i] = i;
  const auto& txns = window.txns_;
  std::sort(window.by_amount_day_.begin(), window.by_amount_day_.end(), [&txns](std::uint32_t a, std::uint32_t b) {
    return std::tie(txns[a].amount, txns[a].day, a) < std::tie(txns[b].amount, txns[b].day, b);
  });
  window.used_.assign(window.txns_.size(), 0);
  return window;
}

std::optional<DuplicateMatch> DuplicateWindow::match(const StagedRow& row) {
  if (txns_.empty()) return std::nullopt;
  if (auto m = same_fingerprint(row)) return m;
  std::int64_t day = day_number(row.date);
  if (auto m = same_day(row, day)) return m;
  return near_day(row.amount, day);
}

std::optional<DuplicateMatch> DuplicateWindow::same_fingerprint(const StagedRow& row) {
  if (!row.import_fp) return std::nullopt;
  auto value = fingerprint_value(*row.import_fp);
  if (!value) return std::nullopt;
  auto it = std::lower_bound(by_fp_.begin(), by_fp_.end(), std::make_pair(*value, std::uint32_t{0}));
  if (it == by_fp_.end() || it->first != *value) return std::nullopt;
  const Existing& first = txns_[it->second];
  if (first.date != row.date || first.amount != row.amount) return std::nullopt;
  used_[it->second] = 1;
  return DuplicateMatch{"duplicate", "Same import fingerprint"};
}

std::optional<DuplicateMatch> DuplicateWindow::same_day(const StagedRow& row, std::int64_t day) {
  auto [begin, end] = with_amount_day(row.amount, day);
  std::optional<std::string> row_key;
  for (const std::uint32_t* p = begin; p != end; ++p) {
    if (used_[*p]) continue;
    bool matches = !row.payee || !txns_[*p].payee;
    if (!matches) {
      if (!row_key) row_key = payee_key(row.payee);
      matches = existing_payee_key(*p) == *row_key;
    }
    if (matches) {
      used_[*p] = 1;
      return DuplicateMatch{"duplicate", "Same date, amount and payee"};
    }
  }
  return std::nullopt;
}

std::optional<DuplicateMatch> DuplicateWindow::near_day(std::int64_t amount, std::int64_t day) {
  std::optional<std::uint32_t> best;
  for (std::int64_t d = day - kNearDays; d <= day + kNearDays; ++d) {
    auto [begin, end] = with_amount_day(amount, d);
    auto unused = std::find_if(begin, end, [this](std::uint32_t p) { return !used_[p]; });
    if (unused != end && (!best || *unused < *best)) best = *unused;
  }
  if (!best) return std::nullopt;
  used_[*best] = 1;
  const Existing& e = txns_[*best];
  return DuplicateMatch{"possible", std::string(trim(fmt::format("Looks like {} {}", e.date, e.payee.value_or(""))))};
}

std::pair<const std::uint32_t*, const std::uint32_t*> DuplicateWindow::with_amount_day(std::int64_t amount,
                                                                                      std::int64_t day) const {
  const auto target = std::make_pair(amount, day);
  auto key = [this](std::uint32_t p) { return std::make_pair(txns_[p].amount, txns_[p].day); };
  const std::uint32_t* first = by_amount_day_.data();
  const std::uint32_t* last = first + by_amount_day_.size();
  const std::uint32_t* lo = std::partition_point(first, last, [&](std::uint32_t p) { return key(p) < target; });
  const std::uint32_t* hi = std::partition_point(lo, last, [&](std::uint32_t p) { return !(target < key(p)); });
  return {lo, hi};
}

const std::string& DuplicateWindow::existing_payee_key(std::uint32_t position) {
  Existing& e = txns_[position];
  if (!e.payee_key) e.payee_key = payee_key(e.payee);
  return *e.payee_key;
}
