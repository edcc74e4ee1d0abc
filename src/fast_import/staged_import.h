// A staged QIF import: the file's rows classified against the open data file, its accounts
// matched with the file's accounts, and the summary that the staging command answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fast_import/staged_row.h"

struct StageAccount {
  std::optional<std::int64_t> existing_id;
  std::string name;  // display name
  std::string ty;    // type for a new account
  std::size_t idx = 0;
  std::size_t rows = 0;

  bool operator==(const StageAccount&) const = default;
};

// An account of the file that the import leaves out whole, since it has investment records.
struct LeftOutAccount {
  std::string name;            // display name
  std::size_t investment = 0;  // its investment records
  std::size_t rows = 0;        // rows left out with it: its own and other accounts' transfers to it

  bool operator==(const LeftOutAccount&) const = default;
};

struct StageSummary {
  std::size_t total = 0;
  std::size_t new_rows = 0;
  std::size_t duplicate = 0;
  std::size_t possible = 0;
  std::size_t counterpart = 0;
  std::vector<StageAccount> accounts;
  std::vector<std::string> warnings;
  std::size_t unsupported = 0;
  std::size_t rules_applied = 0;
  double parse_ms = 0;
  double stage_ms = 0;
  double dedupe_ms = 0;
  std::vector<std::pair<std::string, double>> parts;  // (phase, milliseconds) in the stager's order
  std::optional<BetterDateOrder> better_date_order;
  std::vector<LeftOutAccount> left_out;
};

// The key of line `line` of row `row` (a row without split lines has line 0).
constexpr std::uint64_t transfer_line_key(std::size_t row, std::size_t line) {
  return static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(line);
}
// The row of a transfer_line_key.
constexpr std::size_t line_key_row(std::uint64_t key) { return static_cast<std::size_t>(key >> 32); }

struct StagedImport {
  std::vector<StageAccount> accounts;
  StagedRows rows;
  std::vector<QifCategoryEntry> categories;
  StageSummary summary;
  // What arrives in the other account, in hundredths, for the transfer lines whose other side the
  // file holds in an account of another currency; by transfer_line_key. Few rows have one.
  std::unordered_map<std::uint64_t, std::int64_t> counter_amounts;
  // The payee of the other side, for the transfer lines whose other side the file holds with a
  // payee of its own; by transfer_line_key.
  std::unordered_map<std::uint64_t, TextRef> counter_payees;
  // Split lines whose other side is a split line of another row, each to the other's key: both rows
  // are booked, the two lines linked instead of each writing an other side.
  std::unordered_map<std::uint64_t, std::uint64_t> linked_lines;
};
