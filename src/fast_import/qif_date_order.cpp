/*
 * Maps the page's date order text to an order and back, and counts for a file how many record
 * dates each of the three orders reads. better_date_order compares those counts to name an order
 * that reads every date the chosen one misses; tallies of separate parts are summed with add.
 */
#include "fast_import/qif_date_order.h"

namespace {

constexpr std::array<std::string_view, 3> kOrderTexts = {"MDY", "DMY", "YMD"};

}  // namespace

QifDateOrder date_order_from(const std::optional<std::string>& text) {
  if (text == "DMY") return 1;
  if (text == "YMD") return 2;
  return 0;
}

std::string_view date_order_text(QifDateOrder order) { return kOrderTexts[date_order_index(order)]; }

void QifDateTally::count(const QifDateReadings& readings) {
  // A record counts in dates once if at least one order reads it; a date no order reads counts
  // nowhere.
  bool any = false;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (!readings[i]) continue;
    ++read[i];
    any = true;
  }
  dates += any;
}

void QifDateTally::add(const QifDateTally& later) {
  dates += later.dates;
  for (std::size_t i = 0; i < read.size(); ++i) read[i] += later.read[i];
}

std::optional<BetterDateOrder> better_date_order(const QifDateTally& tally, QifDateOrder chosen) {
  std::size_t own = date_order_index(chosen);
  // With 10 dates and reads {7, 10, 0} and month first chosen, order 1 reads all and 3 dates are
  // unread. When two other orders read all, the lower index wins; with no dates at all the chosen
  // order reads every one.
  if (tally.read[own] == tally.dates) return std::nullopt;
  for (std::size_t i = 0; i < tally.read.size(); ++i)
    if (i != own && tally.read[i] == tally.dates)
      return BetterDateOrder{static_cast<QifDateOrder>(i), tally.dates - tally.read[own]};
  return std::nullopt;
}
