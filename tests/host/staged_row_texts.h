// A staged row, and a parse result, read out as plain values, so that tests compare texts rather
// than references.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fast_import/staged_row.h"

// One split of a staged row with its text references turned into owned strings; the defaulted
// equality makes two splits equal only when every text and the amount agree.
struct SplitTexts {
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::optional<std::string> memo;
  std::int64_t amount = 0;

  bool operator==(const SplitTexts&) const = default;
};

// Every field of a staged row as owned values. row_texts fills it by aggregate initialisation in
// member order, so adding or moving a member means changing that initialiser in step.
struct RowTexts {
  std::string date;
  std::vector<SplitTexts> splits;
  std::vector<std::string> tags;
  std::optional<std::string> payee;
  std::optional<std::string> memo;
  std::optional<std::string> num;
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::optional<std::string> import_fp;
  std::optional<std::string> note;
  std::string cleared;
  std::string status;
  std::optional<std::string> counter_status;
  std::int64_t amount = 0;
  std::size_t account = 0;
  bool include = true;

  bool operator==(const RowTexts&) const = default;
};

// An empty optional from get stays empty; otherwise the view is copied into a string, so the
// result still holds after the rows are gone.
inline std::optional<std::string> text_of(const StagedRows& rows, TextRef ref) {
  return rows.get(ref).transform([](std::string_view v) { return std::string(v); });
}

// Splits and tags start empty in the initialiser and are filled afterwards from the rows' own
// lists; counter_status is present only when has_counter_status is set.
inline RowTexts row_texts(const StagedRows& rows, const StagedRow& row) {
  RowTexts out{date_text(row.date),
               {},
               {},
               text_of(rows, row.payee),
               text_of(rows, row.memo),
               text_of(rows, row.num),
               text_of(rows, row.category),
               text_of(rows, row.transfer),
               import_fp_text(row),
               text_of(rows, row.note),
               std::string(cleared_text(row.cleared)),
               std::string(status_text(row.status)),
               row.has_counter_status ? std::optional<std::string>(cleared_text(row.counter_status)) : std::nullopt,
               row.amount,
               row.account,
               row.include};
  for (const StagedSplit& split : rows.splits_of(row))
    out.splits.push_back({text_of(rows, split.category), text_of(rows, split.transfer), text_of(rows, split.memo),
                          split.amount});
  for (TextRef tag : rows.tags_of(row)) out.tags.emplace_back(rows.view(tag));
  return out;
}

// One RowTexts per row, in the order the rows iterate.
inline std::vector<RowTexts> all_row_texts(const StagedRows& rows) {
  std::vector<RowTexts> out;
  for (const StagedRow& row : rows) out.push_back(row_texts(rows, row));
  return out;
}

// What a parse gives, whatever text its rows point into.
struct ParsedTexts {
  std::vector<QifAccountEntry> accounts;
  std::vector<RowTexts> rows;
  std::vector<QifCategoryEntry> categories;
  std::vector<std::string> warnings;
  std::size_t unsupported;

  bool operator==(const ParsedTexts&) const = default;
};

// Accounts, categories, warnings and the unsupported count are copied as they are; only the rows
// are converted to texts.
inline ParsedTexts parsed_texts(const ParsedQif& p) {
  return {p.accounts, all_row_texts(p.rows), p.categories, p.warnings, p.unsupported};
}
