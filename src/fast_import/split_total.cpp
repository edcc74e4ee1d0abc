/*
 * Checks a split entry's lines against its total. Each step of the sum is kept within the exactly
 * held range. An entry without a total takes the sum of its lines, and any gap from a given total
 * becomes an uncategorised line with a warning.
 */
#include "fast_import/split_total.h"

#include <cstdlib>
#include <span>

#include <fmt/format.h>

#include "fast_import/import_amount.h"
#include "fast_import/qif_fields.h"

namespace {

bool exact(std::int64_t hundredths) { return std::llabs(hundredths) <= kLargestExactHundredths; }

// The lines' sum; none once it leaves the amounts held exactly (no partial sum can overflow, as
// every line is exact itself).
std::optional<std::int64_t> exact_sum(std::span<const StagedSplit> lines) {
  std::int64_t sum = 0;
  for (const StagedSplit& line : lines) {
    sum += line.amount;
    if (!exact(sum)) return std::nullopt;
  }
  return sum;
}

}  // namespace

void balance_split_lines(StagedRow& row, bool total_given, std::vector<StagedSplit>& splits,
                         std::optional<std::string_view> payee, ImportWarnings& warnings) {
  // The row's lines are the split_count entries starting at first_split; a sum beyond the exact
  // range leaves the row and its lines untouched.
  auto sum = exact_sum(std::span(splits).subspan(row.first_split, row.split_count));
  if (!sum) return;
  if (!total_given) {
    row.amount = *sum;
    return;
  }
  // Example: a total of 10000 hundredths with lines of 6000 and 3950 leaves 50, pushed as a 0.50
  // line; a zero difference adds nothing.
  std::int64_t difference = row.amount - *sum;
  if (difference == 0 || !exact(difference)) return;
  splits.push_back(StagedSplit{{}, {}, {}, difference});
  ++row.split_count;
  warnings.add(WarningKind::doubtful_amount, [&] {
    std::string entry = payee ? quoted_text(*payee) : std::string("an entry");
    return fmt::format("Split lines of {} on {} add up to {}, its total is {}: the difference, {}, is left uncategorised",
                       entry, date_text(row.date), plain_amount(*sum), plain_amount(row.amount), plain_amount(difference));
  });
}
