// A calendar date as one number, yyyymmdd (20240105 for 2024-01-05): four bytes in a staged row
// instead of a string, ordered as its "YYYY-MM-DD" text is, and written out as that text when needed.
#pragma once

#include <cstdint>
#include <string>

using PackedDate = std::uint32_t;

inline PackedDate pack_date(int year, int month, int day) {
  return static_cast<PackedDate>(year * 10000 + month * 100 + day);
}
inline int date_year(PackedDate date) { return static_cast<int>(date / 10000); }
inline int date_month(PackedDate date) { return static_cast<int>(date / 100 % 100); }
inline int date_day(PackedDate date) { return static_cast<int>(date % 100); }

inline constexpr std::size_t kDateTextBytes = 10;

// Writes "YYYY-MM-DD" into out[0, 10).
inline void write_date_text(char* out, PackedDate date) {
  auto put = [out](std::size_t end, std::size_t digits, int value) {
    for (std::size_t i = 0; i < digits; ++i, value /= 10) out[end - 1 - i] = static_cast<char>('0' + value % 10);
  };
  put(4, 4, date_year(date));
  out[4] = '-';
  put(7, 2, date_month(date));
  out[7] = '-';
  put(10, 2, date_day(date));
}

inline std::string date_text(PackedDate date) {
  std::string text(kDateTextBytes, '0');
  write_date_text(text.data(), date);
  return text;
}
