/*
 * Classifies each staged import row against one account's existing transactions, comparing amounts
 * only after converting the row's hundredths into the minor digits of the account's currency.
 * create reads those digits, indexes the transactions by fingerprint and gives each one a cleared
 * used flag. match then tries three checks in turn: a fingerprint hit, an unused transaction with
 * the same amount and day and a compatible payee, and finally the lowest-positioned unused
 * transaction with the same amount within three days. Each hit sets the used flag of the
 * transaction it matched. Positions are indexes into existing_.txns, which position_of
 * binary-searches by id, so those transactions must be sorted by id.
 */
#include "fast_import/duplicate_window.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/day_number.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/payee_letters.h"
#include "fast_import/text_space.h"

namespace {

constexpr std::string_view kCurrencyQuery = "SELECT currency FROM accounts WHERE id = ?1";

// Days apart that still make a possible duplicate.
constexpr std::int64_t kNearDays = 3;

// The minor digits of the account's currency (USD when it has none).
std::expected<int, std::string> account_digits(sqlite3* db, std::int64_t account_id) {
  auto stmt = prepare_statement(db, kCurrencyQuery);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_int64(stmt->get(), 1, account_id);
  int rc = sqlite3_step(stmt->get());
  // A missing account row ends in SQLITE_DONE rather than an error and is read like an empty
  // currency, so only a failed step reports an error.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  std::string_view code = rc == SQLITE_ROW ? column_text_view(stmt->get(), 0) : std::string_view{};
  return currency_digits(code.empty() ? "USD" : code);
}

}  // namespace

std::expected<DuplicateWindow, std::string> DuplicateWindow::create(sqlite3* db, std::int64_t account_id,
                                                                   ExistingWindow existing, PayeeNames& payees) {
  DuplicateWindow window;
  window.payees_ = &payees;
  auto digits = account_digits(db, account_id);
  if (!digits) return std::unexpected(digits.error());
  window.digits_ = *digits;
  window.existing_ = std::move(existing);
  const std::vector<ExistingTxn>& txns = window.existing_.txns;
  // add keeps the first position per fingerprint, so when several transactions share one,
  // fingerprint_match only ever sees the lowest position, which is the lowest id.
  window.by_fp_ = FingerprintTable(txns.size());
  for (std::uint32_t i = 0; i < txns.size(); ++i)
    if (txns[i].has_fingerprint) window.by_fp_.add(txns[i].fingerprint, i);
  // One flag per transaction, all clear, indexed by the same positions that position_of returns.
  window.used_.assign(txns.size(), 0);
  return window;
}

std::string DuplicateWindow::date_of(const ExistingTxn& txn) const {
  // A zero packed date marks a date kept only as text; odd_dates.at throws std::out_of_range if
  // that id has no entry.
  if (txn.date != 0) return date_text(txn.date);
  return existing_.odd_dates.at(txn.id);
}

std::int32_t DuplicateWindow::payee_of(const ExistingTxn& txn) const {
  return txn.has_payee ? payees_->position_of(txn.payee_id) : -1;
}

bool DuplicateWindow::same_letters(const StagedRows& rows, const StagedRow& row, const ExistingTxn& txn) {
  std::int32_t payee = payee_of(txn);
  auto name = rows.get(row.payee);
  if (payee < 0 || !name || name->empty()) return true;
  return other_script_letters(*name) == payees_->letters(payee);
}

std::optional<std::uint32_t> DuplicateWindow::position_of(std::int64_t id) const {
  const auto& txns = existing_.txns;
  // This binary search by id is only valid while txns stay in ascending id order.
  auto it = std::ranges::lower_bound(txns, id, {}, &ExistingTxn::id);
  if (it == txns.end() || it->id != id) return std::nullopt;
  return static_cast<std::uint32_t>(it - txns.begin());
}

bool DuplicateWindow::used(std::int64_t id) const {
  auto position = position_of(id);
  return !position || used_[*position];
}

void DuplicateWindow::take(std::int64_t id) {
  if (auto position = position_of(id)) used_[*position] = 1;
}

std::uint32_t DuplicateWindow::fingerprint_match(const StagedRow& row) const {
  if (!row.has_import_fp) return 0;
  auto position = by_fp_.find(row.import_fp);
  if (!position) return 0;
  // Stored amounts are in the account's minor units, staged ones in hundredths.
  const ExistingTxn& first = existing_.txns[*position];
  // Only the first transaction with the fingerprint is compared, so if its date or amount differs,
  // the row gets no fingerprint match even when a later transaction with the same fingerprint
  // would agree.
  if (first.date != row.date || first.amount != hundredths_in_digits(row.amount, digits_)) return 0;
  return *position + 1;
}

std::optional<DuplicateMatch> DuplicateWindow::match(const StagedRows& rows, const StagedRow& row,
                                                     std::uint32_t fingerprint_match) {
  // The transaction sits at fingerprint_match - 1. A fingerprint hit whose payee letters differ
  // falls through to the day checks.
  if (fingerprint_match != 0 && same_letters(rows, row, existing_.txns[fingerprint_match - 1])) {
    used_[fingerprint_match - 1] = 1;
    return DuplicateMatch{DuplicateKind::same_fingerprint, {}};
  }
  // With no transactions there is nothing to compare, so the amount conversion and the index
  // lookups are skipped.
  if (existing_.txns.empty()) return std::nullopt;
  std::int64_t amount = hundredths_in_digits(row.amount, digits_);
  std::int64_t day = day_number(row.date);
  if (auto m = same_day(rows, row, amount, day)) return m;
  return near_day(amount, day);
}

std::optional<DuplicateMatch> DuplicateWindow::same_day(const StagedRows& rows, const StagedRow& row,
                                                        std::int64_t amount, std::int64_t day) {
  auto [begin, end] = with_amount_day(amount, day);
  std::optional<std::string> row_key;
  for (const ByAmountDay* p = begin; p != end; ++p) {
    if (used_[p->position]) continue;
    std::int32_t payee = payee_of(existing_.txns[p->position]);
    // An absent payee on either side matches any payee. Otherwise the row's payee key is computed
    // at most once per call, and only when a candidate needs it; both the key and the other-script
    // letters must then agree.
    bool matches = !row.payee.present() || payee < 0;
    if (!matches) {
      if (!row_key) row_key = payee_key(rows.get(row.payee));
      matches = payees_->key(payee) == *row_key && same_letters(rows, row, existing_.txns[p->position]);
    }
    if (matches) {
      // Candidates come in id order, so the first unused one that matches wins.
      used_[p->position] = 1;
      return DuplicateMatch{DuplicateKind::same_day, {}};
    }
  }
  return std::nullopt;
}

std::optional<DuplicateMatch> DuplicateWindow::near_day(std::int64_t amount, std::int64_t day) {
  std::optional<std::uint32_t> best;
  // The loop covers seven days, day - 3 through day + 3, including the row's own day, and payees
  // are not compared here. A same-amount transaction that same_day skipped for its payee can
  // therefore still match. Across the days the lowest position wins: unused candidates at position
  // 7 three days before and at position 3 one day after pick position 3.
  for (std::int64_t d = day - kNearDays; d <= day + kNearDays; ++d) {
    auto [begin, end] = with_amount_day(amount, d);
    auto unused = std::find_if(begin, end, [this](const ByAmountDay& e) { return !used_[e.position]; });
    if (unused != end && (!best || unused->position < *best)) best = unused->position;
  }
  if (!best) return std::nullopt;
  used_[*best] = 1;
  const ExistingTxn& e = existing_.txns[*best];
  std::int32_t payee = payee_of(e);
  std::string_view name = payee < 0 ? std::string_view{} : std::string_view(payees_->name(payee));
  // trim drops the trailing space left when the transaction has no payee.
  return DuplicateMatch{DuplicateKind::near_day, std::string(trim(fmt::format("Looks like {} {}", date_of(e), name)))};
}

std::pair<const DuplicateWindow::ByAmountDay*, const DuplicateWindow::ByAmountDay*> DuplicateWindow::with_amount_day(
    std::int64_t amount, std::int64_t day) {
  // The index is built on first use; for a nonempty window its size differs from txns only while
  // it is still empty. Sorting by amount, then day, then position puts each (amount, day) group in
  // id order.
  if (by_amount_day_.size() != existing_.txns.size()) {
    by_amount_day_.reserve(existing_.txns.size());
    for (std::uint32_t i = 0; i < existing_.txns.size(); ++i) {
      const ExistingTxn& txn = existing_.txns[i];
      // A text-only date goes through day_number's string form, and odd_dates.at throws if that id
      // has no entry.
      std::int64_t txn_day = txn.date != 0 ? day_number(txn.date) : day_number(existing_.odd_dates.at(txn.id));
      by_amount_day_.push_back(ByAmountDay{txn.amount, txn_day, i});
    }
    std::sort(by_amount_day_.begin(), by_amount_day_.end());
  }
  const ByAmountDay* first = by_amount_day_.data();
  const ByAmountDay* last = first + by_amount_day_.size();
  // Position 0 is the smallest, so this bound is where the group starts, and the bound at day + 1
  // is where it ends. The range is empty when no transaction has both the amount and the day.
  const ByAmountDay* lo = std::lower_bound(first, last, ByAmountDay{amount, day, 0});
  const ByAmountDay* hi = std::lower_bound(lo, last, ByAmountDay{amount, day + 1, 0});
  return {lo, hi};
}
