// Import rules on the host: reading them from the data file, matching a payee, and applying the
// first matching rule to a staged row (rename, category when the row has none, extra tags).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "fast_import/staged_row.h"

struct ImportRule {
  std::string match;    // "equals", "starts", anything else: contains
  std::string pattern;  // normalised
  std::optional<std::string> rename;
  std::optional<std::string> category;  // path "Parent:Child"
  std::vector<std::string> tags;

  bool operator==(const ImportRule&) const = default;
};

// The name key (base/name_key.h), white-space runs made one space, trimmed.
std::string normalise_rule_text(std::string_view text);
// Reads the current row of the rules query (match, pattern, rename, category path, tags).
ImportRule read_rule_row(sqlite3_stmt* stmt);
// The rules in their order; none when the file has no rules table.
std::expected<std::vector<ImportRule>, std::string> load_import_rules(sqlite3* db);

// The rules applied to the rows of one import: the texts they give are added to the import's
// text once, and rows refer to them.
class RuleApplier {
 public:
  RuleApplier(const std::vector<ImportRule>& rules, StagedRows& rows);
  // Applies the first rule that matches the row's payee; true when one matched.
  bool apply(StagedRow& row);

 private:
  struct RuleTexts {
    TextRef rename{};
    TextRef category{};
    std::vector<TextRef> tags;
  };
  void add_tags(StagedRow& row, const std::vector<TextRef>& tags);

  const std::vector<ImportRule>& rules_;
  StagedRows& rows_;
  std::vector<RuleTexts> texts_;
};
