#include "fast_import/day_number.h"

namespace {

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

}  // namespace

std::int64_t day_number(std::string_view date) {
  std::int64_t y = digits_or(date, 0, 4, 1970);
  std::int64_t m = digits_or(date, 5, 2, 1);
  std::int64_t d = digits_or(date, 8, 2, 1);
  // Days from civil, counted from 1970-01-01.
  y -= m <= 2 ? 1 : 0;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
