/*
 * Loads the import rules of a SQLite data file and applies them to staged rows. load_import_rules
 * returns no rules when the file has no rules table, otherwise reads each row into an ImportRule
 * with a normalised pattern and comma-split tags. RuleApplier adds every rule's rename, category
 * and tag texts to the import's text once, in its constructor. apply normalises the payee the same
 * way, takes the first rule in load order that matches, renames, sets a category only on an
 * uncategorised plain row and adds tags the row lacks.
 */
#include "fast_import/import_rules.h"

#include <algorithm>

#include "base/name_key.h"
#include "base/statement.h"
#include "fast_import/text_space.h"

namespace {

// The rules query reads a table that a file may lack, so its presence is counted first.
constexpr std::string_view kRulesTableCount = "SELECT COUNT(*) FROM sqlite_master WHERE name='rules'";
// The recursive part joins names from each root category down with ':', so a rule's category comes
// back as a path; a rule whose category_id finds no path gets NULL from the left join.
constexpr std::string_view kRulesQuery =
    "WITH RECURSIVE p(id, path) AS (SELECT id, name FROM categories WHERE parent_id IS NULL\n"
    "UNION ALL SELECT c.id, p.path || ':' || c.name FROM categories c JOIN p ON c.parent_id = p.id)\n"
    "SELECT r.match, r.pattern, r.rename, p.path, r.tags FROM rules r LEFT JOIN p ON p.id = r.category_id "
    "ORDER BY r.sort, r.id";

std::optional<std::string> optional_column(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  return column_text(stmt, column);
}

// " a, ,b " gives "a" and "b": pieces are trimmed and empty ones dropped; a NULL column gives no
// tags.
std::vector<std::string> tag_list(const std::optional<std::string>& column) {
  std::vector<std::string> tags;
  if (!column) return tags;
  std::string_view rest = *column;
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view tag = trim(rest.substr(0, comma));
    if (!tag.empty()) tags.emplace_back(tag);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return tags;
}

bool rule_matches(const ImportRule& rule, std::string_view payee) {
  if (rule.match == "equals") return payee == rule.pattern;
  if (rule.match == "starts") return payee.starts_with(rule.pattern);
  // An empty pattern in a contains rule matches every payee, since find of the empty text gives 0.
  return payee.find(rule.pattern) != std::string_view::npos;
}

}  // namespace

std::string normalise_rule_text(std::string_view text) {
  std::string key = name_key(text);
  std::string out;
  out.reserve(key.size());
  std::string_view rest = trim(key);
  // Each run that space_length_at reports as space becomes one ' '.
  while (!rest.empty()) {
    if (space_length_at(rest, 0) > 0) {
      rest = trim_start(rest);
      out += ' ';
    } else {
      out += rest.front();
      rest.remove_prefix(1);
    }
  }
  return out;
}

ImportRule read_rule_row(sqlite3_stmt* stmt) {
  return ImportRule{column_text(stmt, 0), normalise_rule_text(column_text(stmt, 1)), optional_column(stmt, 2),
                    optional_column(stmt, 3), tag_list(optional_column(stmt, 4))};
}

std::expected<std::vector<ImportRule>, std::string> load_import_rules(sqlite3* db) {
  auto tables = query_int(db, kRulesTableCount);
  if (!tables) return std::unexpected(tables.error());
  std::vector<ImportRule> rules;
  if (*tables == 0) return rules;
  auto query = prepare_statement(db, kRulesQuery);
  if (!query) return std::unexpected(query.error());
  int rc;
  while ((rc = sqlite3_step(query->get())) == SQLITE_ROW) rules.push_back(read_rule_row(query->get()));
  // A step error returns the database's error text and none of the rules already read.
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  return rules;
}

RuleApplier::RuleApplier(const std::vector<ImportRule>& rules, StagedRows& rows) : rules_(rules), rows_(rows) {
  // texts_ runs parallel to rules_, so apply finds a rule's texts by the rule's index.
  for (const ImportRule& rule : rules) {
    RuleTexts texts;
    if (rule.rename) texts.rename = rows_.text.add(*rule.rename);
    if (rule.category) texts.category = rows_.text.add(*rule.category);
    for (const std::string& tag : rule.tags) texts.tags.push_back(rows_.text.add(tag));
    texts_.push_back(std::move(texts));
  }
}

bool RuleApplier::apply(StagedRow& row) {
  auto payee = rows_.get(row.payee);
  if (rules_.empty() || !payee || payee->empty()) return false;
  // Patterns were normalised at load, so the payee is brought to the same form before comparing.
  std::string normalised = normalise_rule_text(*payee);
  auto rule = std::find_if(rules_.begin(), rules_.end(), [&](const ImportRule& r) { return rule_matches(r, normalised); });
  if (rule == rules_.end()) return false;
  const RuleTexts& texts = texts_[static_cast<std::size_t>(rule - rules_.begin())];
  if (texts.rename.present()) row.payee = texts.rename;
  // A rule's category never replaces the row's own category, nor stands beside a transfer or
  // splits.
  if (texts.category.present() && !row.category.present() && !row.transfer.present() && row.split_count == 0)
    row.category = texts.category;
  add_tags(row, texts.tags);
  return true;
}

void RuleApplier::add_tags(StagedRow& row, const std::vector<TextRef>& tags) {
  auto has = [&](TextRef tag) {
    for (TextRef own : rows_.tags_of(row))
      if (rows_.view(own) == rows_.view(tag)) return true;
    return false;
  };
  // Only the first tag the row lacks moves the row's run; when every tag is already on the row,
  // its run stays where it is.
  bool first_new = true;
  for (TextRef tag : tags) {
    if (has(tag)) continue;
    if (first_new) {
      // The row's tags move to the end of the list, where they can grow.
      auto first = static_cast<std::uint32_t>(rows_.tags.size());
      for (std::uint32_t i = 0; i < row.tag_count; ++i) {
        TextRef own = rows_.tags[row.first_tag + i];
        rows_.tags.push_back(own);
      }
      row.first_tag = first;
      first_new = false;
    }
    rows_.tags.push_back(tag);
    ++row.tag_count;
  }
}
