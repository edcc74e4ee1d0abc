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
#include "fast_import/window_reader.h"

// Which check matched: the first two make a duplicate, the third a possible duplicate.
enum class DuplicateKind : std::uint8_t { same_fingerprint, same_day, near_day };

struct DuplicateMatch {
  DuplicateKind kind;
  std::string looks_like;  // the note of a near-day match
};

class DuplicateWindow {
 public:
  // The window of an account's existing transactions (read_existing_windows), compared in the
  // minor digits of the account's currency; `payees` must outlive the window.
  static std::expected<DuplicateWindow, std::string> create(sqlite3* db, std::int64_t account_id,
                                                            ExistingWindow existing, PayeeNames& payees);

  // The transaction that the fingerprint check would match, as its position + 1 (0: none). It
  // changes nothing, so rows can be looked up on several threads before they are classified.
  std::uint32_t fingerprint_match(const StagedRow& row) const;
  // The checks in order, given the row's fingerprint_match: the first that matches decides, and
  // the matched transaction is used from then on.
  std::optional<DuplicateMatch> match(const StagedRows& rows, const StagedRow& row, std::uint32_t fingerprint_match);
  // Whether the transaction of this id is used; one outside the window counts as used.
  bool used(std::int64_t id) const;
  // Marks the transaction of this id used.
  void take(std::int64_t id);
  // The minor digits of the account's currency, in which the window compares.
  int digits() const { return digits_; }

 private:
  // Positions below count the transactions in id order, which is the order "first" refers to.
  struct ByAmountDay {
    std::int64_t amount;
    std::int64_t day;
    std::uint32_t position;
    auto operator<=>(const ByAmountDay&) const = default;
  };

  // `amount` is the row's amount in the account's minor units.
  std::optional<DuplicateMatch> same_day(const StagedRows& rows, const StagedRow& row, std::int64_t amount,
                                         std::int64_t day);
  std::optional<DuplicateMatch> near_day(std::int64_t amount, std::int64_t day);
  // The transactions with this amount and day, in id order; the first call sorts them so.
  std::pair<const ByAmountDay*, const ByAmountDay*> with_amount_day(std::int64_t amount, std::int64_t day);
  // False only when the row and the transaction both have a payee and the two differ in the
  // letters their key leaves out (other_script_letters).
  bool same_letters(const StagedRows& rows, const StagedRow& row, const ExistingTxn& txn);
  // The stored date text of a transaction.
  std::string date_of(const ExistingTxn& txn) const;
  // The payee's position in payees_, -1 for none.
  std::int32_t payee_of(const ExistingTxn& txn) const;
  // The position of the transaction of this id; none outside the window.
  std::optional<std::uint32_t> position_of(std::int64_t id) const;

  ExistingWindow existing_;
  PayeeNames* payees_ = nullptr;
  int digits_ = 2;  // of the account's currency
  FingerprintTable by_fp_;
  std::vector<ByAmountDay> by_amount_day_;  // made when a row first gets past the fingerprint check
  std::vector<std::uint8_t> used_;
};
