// The existing transactions of one account around the dates of a staged file's rows, and the
// duplicate checks of a staged row against them: same fingerprint, same day, near day.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "fast_import/fingerprint_table.h"
#include "fast_import/payee_names.h"
#include "fast_import/staged_row.h"

// Which check matched: the first two make a duplicate, the third a possible duplicate.
enum class DuplicateKind : std::uint8_t { same_fingerprint, same_day, near_day };

struct DuplicateMatch {
  DuplicateKind kind;
  std::string looks_like;  // the note of a near-day match
};

class DuplicateWindow {
 public:
  // Reads the account's transactions dated from 3 days before `first` to 3 days after `last`.
  // `expected_rows` sizes the structures ahead (the staged rows of the account are a fair guess);
  // `payees` must outlive the window.
  static std::expected<DuplicateWindow, std::string> read(sqlite3* db, std::int64_t account_id, std::string_view first,
                                                          std::string_view last, std::size_t expected_rows,
                                                          PayeeNames& payees);

  // The first check that matches the row decides; the matched transaction is used from then on.
  std::optional<DuplicateMatch> match(const StagedRows& rows, const StagedRow& row);

 private:
  // Positions below count the transactions in id order, which is the order "first" refers to.
  struct Existing {
    std::int64_t id;
    std::int64_t amount;
    PackedDate date;     // 0 when the stored text is no "YYYY-MM-DD" date; see odd_dates_
    std::int32_t payee;  // position in payees_, -1 for none
  };
  // One row of the window query, with its stored fingerprint's value when it has a readable one.
  struct WindowRow {
    Existing txn;
    std::int64_t day;
    std::optional<std::uint32_t> fingerprint;
    std::optional<std::string> odd_date;
  };
  static WindowRow read_window_txn_row(sqlite3_stmt* stmt, const PayeeNames& payees);
  struct ByAmountDay {
    std::int64_t amount;
    std::int64_t day;
    std::uint32_t position;
    auto operator<=>(const ByAmountDay&) const = default;
  };

  // `amount` is the row's amount in the account's minor units.
  std::optional<DuplicateMatch> same_fingerprint(const StagedRow& row, std::int64_t amount);
  std::optional<DuplicateMatch> same_day(const StagedRows& rows, const StagedRow& row, std::int64_t amount,
                                         std::int64_t day);
  std::optional<DuplicateMatch> near_day(std::int64_t amount, std::int64_t day);
  // The transactions with this amount and day, in id order.
  std::pair<const ByAmountDay*, const ByAmountDay*> with_amount_day(std::int64_t amount, std::int64_t day) const;

  // The stored date text of a transaction.
  std::string date_of(std::uint32_t position) const;

  std::vector<Existing> txns_;
  std::unordered_map<std::uint32_t, std::string> odd_dates_;  // by position
  PayeeNames* payees_ = nullptr;
  int digits_ = 2;  // of the account's currency
  FingerprintTable by_fp_;
  std::vector<ByAmountDay> by_amount_day_;
  std::vector<std::uint8_t> used_;
};
