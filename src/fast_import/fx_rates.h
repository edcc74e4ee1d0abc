// The exchange rates of the open data file as the host's QIF road converts with them: what one
// side of a transfer between two currencies books when the file gives only the other side, and
// what staging compares the two sides of such a transfer by. The rule is the page's converter's,
// so that every road books the same figures: the rate in force on the date (the newest entry on
// or before it, the oldest entry before all of them), one to one for a currency with no rate and
// for the base currency, rounded to the target's minor digits with an exact half upward.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "fast_import/packed_date.h"

class FxRates {
 public:
  // Reads the base currency and every rate once; later rates are not seen.
  static std::expected<FxRates, std::string> read(sqlite3* db);

  // `minor` units of `from` in minor units of `to` on the date; unchanged when the codes agree.
  std::int64_t convert(std::int64_t minor, std::string_view from, std::string_view to, PackedDate date) const;

 private:
  double rate(std::string_view currency, PackedDate date) const;

  std::string base_;
  // By currency code: (date text, rate), oldest first, compared as the page compares them.
  std::unordered_map<std::string, std::vector<std::pair<std::string, double>>> rates_;
};
