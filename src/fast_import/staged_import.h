// A staged QIF import: the file's rows classified against the open data file, its accounts
// matched with the file's accounts, and the summary that the staging command answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
};

struct StagedImport {
  std::vector<StageAccount> accounts;
  StagedRows rows;
  std::vector<QifCategoryEntry> categories;
  StageSummary summary;
};
