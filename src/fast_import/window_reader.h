// Reading the existing transactions that staging compares a file's rows with: for each account
// of the file that exists, those dated from 3 days before its first row to 3 days after its
// last, in id order. Windows that make up much of the table are read by one scan of it, cut by
// id into slices that read-only connections of their own read at once; small ones go through
// each account's date index on the caller's connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "fast_import/packed_date.h"

struct ExistingTxn {
  std::int64_t id;
  std::int64_t amount;
  std::int64_t payee_id;  // meaningful when has_payee
  PackedDate date;        // 0 when the stored text is no "YYYY-MM-DD" date
  std::uint32_t fingerprint;
  bool has_fingerprint;
  bool has_payee;
};

struct ExistingWindow {
  std::vector<ExistingTxn> txns;                            // in id order
  std::unordered_map<std::int64_t, std::string> odd_dates;  // the stored texts of the dates that are 0, by id
};

struct WindowRequest {
  std::int64_t account_id;
  PackedDate first;  // the earliest and latest dates of the file's rows in the account
  PackedDate last;
  std::size_t expected_rows;  // a guess that sizes the window ahead
};

// One window per request, in the same order. The caller holds the connection; when it has a
// transaction open, everything is read through it, so that its own changes are seen.
std::expected<std::vector<ExistingWindow>, std::string> read_existing_windows(
    sqlite3* db, const std::vector<WindowRequest>& requests);
