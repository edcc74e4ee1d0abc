// The date order of a QIF file: the order chosen on the page, and the order the file shows by its
// own dates. A file written day first and read month first loses the records whose day is above
// 12 and reads the others with day and month swapped; the staging summary says so when the
// chosen order fails on some of the file's dates and another reads them all, by the rule the
// page's preview applies to the files it reads.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fast_import/qif_fields.h"

// "DMY" and "YMD" choose day-first and year-first; anything else, and none, month-first.
QifDateOrder date_order_from(const std::optional<std::string>& text);
// "MDY", "DMY" or "YMD".
std::string_view date_order_text(QifDateOrder order);

// Of the dates of a file's records that read in some order, how many each order reads.
struct QifDateTally {
  std::size_t dates = 0;
  std::array<std::size_t, 3> read{};

  void count(const QifDateReadings& readings);
  void add(const QifDateTally& later);
};

// Another order that reads every date, and how many dates the chosen order cannot read.
struct BetterDateOrder {
  QifDateOrder order;
  std::size_t unread;

  bool operator==(const BetterDateOrder&) const = default;
};

// None when the chosen order reads every date, or when no other order does.
std::optional<BetterDateOrder> better_date_order(const QifDateTally& tally, QifDateOrder chosen);
