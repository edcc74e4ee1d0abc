// The records that the QIF parser produces and staging refines: one staged transaction with
// its split lines, the accounts and categories a file names, and the parse result as a whole.
// A staged row is compact: its texts are TextRefs into the import's text (mostly the file's own
// text, never copied), its date a packed number, its split lines and tags ranges of shared lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fast_import/default_init_allocator.h"
#include "fast_import/import_text.h"
#include "fast_import/packed_date.h"
#include "fast_import/qif_date_order.h"

// A fingerprint value as its text: eight lower-case hexadecimal digits.
std::string fingerprint_hex(std::uint32_t value);

struct StagedSplit {
  TextRef category;
  TextRef transfer;
  TextRef memo;
  std::int64_t amount = 0;  // hundredths

  bool operator==(const StagedSplit&) const = default;
};

enum class RowStatus : std::uint8_t { new_row, duplicate, possible, counterpart };

// "new", "duplicate", "possible" or "counterpart".
std::string_view status_text(RowStatus status);
// The status of that text; none for any other text.
std::optional<RowStatus> status_of(std::string_view text);

// A cleared status: 0 (uncleared), 'c' (cleared) or 'R' (reconciled).
using ClearedStatus = char;
// The text of a cleared status: "", "c" or "R" (or the one character a caller put there).
inline std::string_view cleared_text(const ClearedStatus& status) {
  return status == 0 ? std::string_view{} : std::string_view(&status, 1);
}

// Trivial, so that the parser can size the array of a million rows without writing it: a row
// is made whole by value-initialising it (StagedRow{}) and setting what differs.
struct StagedRow {
  std::int64_t amount;  // hundredths
  TextRef payee;
  TextRef memo;
  TextRef num;
  TextRef category;
  TextRef transfer;
  TextRef note;
  std::uint32_t first_split;  // the row's split lines are splits[first_split, first_split + split_count)
  std::uint32_t split_count;
  std::uint32_t first_tag;  // the row's tags are tags[first_tag, first_tag + tag_count)
  std::uint32_t tag_count;
  std::uint32_t account;  // position in the accounts of the parse result
  PackedDate date;
  std::uint32_t import_fp;  // meaningful when has_import_fp
  ClearedStatus cleared;
  ClearedStatus counter_status;  // meaningful when has_counter_status
  RowStatus status;              // new_row when value-initialised
  bool include;                  // false when value-initialised; the parser includes every row it can read whole
  bool opening_balance;
  bool has_import_fp;
  bool has_counter_status;
  bool unreadable_amount;  // the amount or a split line's amount could not be read and stands as 0

  bool operator==(const StagedRow&) const = default;
};
static_assert(std::is_trivially_default_constructible_v<StagedRow>);

using StagedRowList = std::vector<StagedRow, DefaultInitAllocator<StagedRow>>;

// The row's fingerprint as text; none when it has none.
std::optional<std::string> import_fp_text(const StagedRow& row);

// The rows of an import with the text and the lists their references point into.
struct StagedRows {
  ImportText text;
  StagedRowList list;
  std::vector<StagedSplit> splits;
  std::vector<TextRef> tags;

  std::size_t size() const { return list.size(); }
  bool empty() const { return list.empty(); }
  StagedRow& operator[](std::size_t i) { return list[i]; }
  const StagedRow& operator[](std::size_t i) const { return list[i]; }
  auto begin() { return list.begin(); }
  auto end() { return list.end(); }
  auto begin() const { return list.begin(); }
  auto end() const { return list.end(); }

  std::optional<std::string_view> get(TextRef ref) const { return text.get(ref); }
  std::string_view view(TextRef ref) const { return text.view(ref); }
  std::span<const StagedSplit> splits_of(const StagedRow& row) const {
    return std::span(splits).subspan(row.first_split, row.split_count);
  }
  std::span<const TextRef> tags_of(const StagedRow& row) const {
    return std::span(tags).subspan(row.first_tag, row.tag_count);
  }
  bool operator==(const StagedRows&) const = default;
};

struct QifAccountEntry {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::size_t rows = 0;
  std::size_t investment = 0;  // records of an investment section, which the staged road does not import

  bool operator==(const QifAccountEntry&) const = default;
};

struct QifCategoryEntry {
  std::string name;
  bool is_income = false;

  bool operator==(const QifCategoryEntry&) const = default;
};

struct ParsedQif {
  std::vector<QifAccountEntry> accounts;
  StagedRows rows;
  std::vector<QifCategoryEntry> categories;
  std::vector<std::string> warnings;
  std::size_t unsupported = 0;
  std::optional<BetterDateOrder> better_date_order;
  // Records that became no row: skipped for want of a date the chosen order reads (`bad_dates` of
  // them have a date line), or for the section they stand in, which is not read. Empty records
  // ("^" alone) are no records.
  std::size_t unread = 0;
  std::size_t bad_dates = 0;
  // The text has lines and none of them is a header: its records belong to no section, so none
  // could be read, and the text is no QIF.
  bool headerless = false;

  bool operator==(const ParsedQif&) const = default;
};
