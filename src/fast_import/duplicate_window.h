// The existing transactions of one account around the dates of a staged file's rows, and the
// duplicate checks of a staged row against them: same fingerprint, same day, near day.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "fast_import/staged_row.h"

struct DuplicateMatch {
  std::string status;  // "duplicate" or "possible"
  std::string note;
};

class DuplicateWindow {
 public:
  // Reads the account's transactions dated from 3 days before `first` to 3 days after `last`.
  static std::expected<DuplicateWindow, std::string> read(sqlite3* db, std::int64_t account_id, std::string_view first,
                                                          std::string_view last);

  // The first check that matches the row decides; the matched transaction is used from then on.
  std::optional<DuplicateMatch> match(const StagedRow& row);

 private:
  struct Existing {
    std::string date;
    std::int64_t day;
    std::int64_t amount;
    std::optional<std::string> payee;
    std::optional<std::string> payee_key;  // filled when first compared
  };

  std::optional<DuplicateMatch> same_fingerprint(const StagedRow& row);
  std::optional<DuplicateMatch> same_day(const StagedRow& row, std::int64_t day);
  std::optional<DuplicateMatch> near_day(std::int64_t amount, std::int64_t day);
  // Positions of transactions with this amount and day, in query order.
  std::pair<const std::uint32_t*, const std::uint32_t*> with_amount_day(std::int64_t amount, std::int64_t day) const;
  const std::string& existing_payee_key(std::uint32_t position);

  std::vector<Existing> txns_;                                  // in query order (by id)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_fp_;  // (fingerprint value, position), sorted
  std::vector<std::uint32_t> by_amount_day_;                    // positions sorted by (amount, day, position)
  std::vector<std::uint8_t> used_;
};
