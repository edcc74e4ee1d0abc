/*
 * Checks a date string's shape and digits by hand, then lets std::chrono judge whether the day
 * exists.
 */
#include "base/date_text.h"

#include <chrono>

namespace {

bool digits_at(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool is_date_text(std::string_view text) {
  // The length check comes first so that every index below stays in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int year = 0, month = 0, day = 0;
  if (!digits_at(text, 0, 4, year) || !digits_at(text, 5, 2, month) || !digits_at(text, 8, 2, day)) return false;
  using namespace std::chrono;
  // ok() rejects days that do not exist, such as 31 April.
  return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}
