/*
 * Turns a "YYYY-MM-DD" text or a packed date into a count of days. Unreadable parts fall back to
 * 1970, 1, 1.
 */
#include "fast_import/day_number.h"

namespace {

// A part beginning past the end, empty, or holding a non-digit gives the fallback: "2024-05" has
// day 1.
std::int64_t digits_or(std::string_view date, std::size_t pos, std::size_t length, std::int64_t fallback) {
  if (pos >= date.size()) return fallback;
  std::string_view part = date.substr(pos, length);
  if (part.empty()) return fallback;
  std::int64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Days from civil, counted from 1970-01-01.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Traced: "1970-01-01" gives 0, and "1970-03-01" gives 59.
  y -= m <= 2 ? 1 : 0;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t day_number(std::string_view date) {
  return days_from_civil(digits_or(date, 0, 4, 1970), digits_or(date, 5, 2, 1), digits_or(date, 8, 2, 1));
}

std::int64_t day_number(PackedDate date) { return days_from_civil(date_year(date), date_month(date), date_day(date)); }
