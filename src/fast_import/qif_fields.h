// Readers of single QIF field values: dates, amounts in hundredths, and category texts with
// their transfer and class parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fast_import/packed_date.h"

// 0 month/day/year, 1 day/month/year, 2 year/month/day.
using QifDateOrder = int;

// The text read as a date in each order, indexed by the order.
using QifDateReadings = std::array<std::optional<PackedDate>, 3>;
// Where an order's reading stands: 1 and 2 as they are, anything else month first.
inline std::size_t date_order_index(QifDateOrder order) {
  return order == 1 || order == 2 ? static_cast<std::size_t>(order) : 0;
}

std::optional<PackedDate> make_packed_date(int year, int month, int day);
QifDateReadings read_qif_date(std::string_view text);
std::optional<PackedDate> parse_qif_packed_date(std::string_view text, QifDateOrder order);
std::optional<std::string> parse_qif_date(std::string_view text, QifDateOrder order);
// The page keeps amounts in script numbers: beyond 2^53 - 1 hundredths they are no longer exact.
inline constexpr std::int64_t kLargestExactHundredths = 9'007'199'254'740'991;

// An amount in hundredths as the page reads one; none when it cannot be read or is beyond the
// amounts the page holds exactly.
std::optional<std::int64_t> parse_qif_amount(std::optional<std::string_view> text);

struct QifAmountReading {
  std::optional<std::int64_t> hundredths;
  // Commas were dropped that group no thousands ("1,2,3" read as 123): a reading to doubt.
  bool loose_commas = false;
  // Digits beyond the hundredths were rounded away ("-12.345" read as -12.35).
  bool rounded = false;
};
QifAmountReading read_qif_amount(std::optional<std::string_view> text);

// Pieces of the category text itself, trimmed.
struct QifCategoryParts {
  std::optional<std::string_view> category;
  std::optional<std::string_view> transfer;
  std::optional<std::string_view> tag;  // the class after "/"

  bool operator==(const QifCategoryParts&) const = default;
};

QifCategoryParts split_qif_category(std::optional<std::string_view> text);
