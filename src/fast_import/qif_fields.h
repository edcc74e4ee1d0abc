// Readers of single QIF field values: dates, amounts in hundredths, and category texts with
// their transfer and class parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 0 month/day/year, 1 day/month/year, 2 year/month/day.
using QifDateOrder = int;

std::optional<std::string> make_iso_date(int year, int month, int day);
std::optional<std::string> parse_qif_date(std::string_view text, QifDateOrder order);
std::optional<std::int64_t> parse_qif_amount(std::optional<std::string_view> text);

struct QifCategoryParts {
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::optional<std::string> tag;  // the class after "/"

  bool operator==(const QifCategoryParts&) const = default;
};

QifCategoryParts split_qif_category(std::optional<std::string_view> text);
