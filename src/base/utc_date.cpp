/*
 * Formats the current UTC second from the system clock; both functions go through one helper that
 * floors to whole seconds and clamps any time before 1970 to the epoch.
 */
#include "base/utc_date.h"

#include <chrono>

#include <fmt/format.h>

namespace {

using namespace std::chrono;

sys_seconds now_since_1970() {
  auto now = floor<seconds>(system_clock::now());
  return now < sys_seconds{} ? sys_seconds{} : now;
}

std::string date_text(sys_seconds t) {
  year_month_day ymd{floor<days>(t)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

}  // namespace

std::string today_utc() { return date_text(now_since_1970()); }

std::string utc_date_time_stamp() {
  auto t = now_since_1970();
  // Seconds since midnight: 45296 gives 12, 34 and 56, so the stamp ends in 123456.
  auto secs = (t - floor<days>(t)).count();
  return fmt::format("{}-{:02}{:02}{:02}", date_text(t), secs / 3600, secs / 60 % 60, secs % 60);
}
