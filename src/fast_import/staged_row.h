// The records that the QIF parser produces and staging refines: one staged transaction with
// its split lines, the accounts and categories a file names, and the parse result as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StagedSplit {
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::optional<std::string> memo;
  std::int64_t amount = 0;  // hundredths

  bool operator==(const StagedSplit&) const = default;
};

struct StagedRow {
  std::string date;  // "YYYY-MM-DD"
  std::vector<StagedSplit> splits;
  std::vector<std::string> tags;
  std::optional<std::string> payee;
  std::optional<std::string> memo;
  std::optional<std::string> num;
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::optional<std::string> import_fp;
  std::optional<std::string> note;
  std::string cleared;  // "", "c" or "R"
  std::string status = "new";
  std::size_t account = 0;  // position in the parse result's accounts
  std::int64_t amount = 0;  // hundredths
  std::optional<std::string> counter_status;
  bool include = true;
  bool opening_balance = false;

  bool operator==(const StagedRow&) const = default;
};

struct QifAccountEntry {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::size_t rows = 0;

  bool operator==(const QifAccountEntry&) const = default;
};

struct QifCategoryEntry {
  std::string name;
  bool is_income = false;

  bool operator==(const QifCategoryEntry&) const = default;
};

struct ParsedQif {
  std::vector<QifAccountEntry> accounts;
  std::vector<StagedRow> rows;
  std::vector<QifCategoryEntry> categories;
  std::vector<std::string> warnings;
  std::size_t unsupported = 0;

  bool operator==(const ParsedQif&) const = default;
};
