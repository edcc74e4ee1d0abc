/*
 * Writes a limit in the largest unit that divides it whole and adds a plural "s" unless the count
 * is one.
 */
#include "services/time_limit_words.h"

#include <fmt/format.h>

namespace {

std::string counted(long long count, std::string_view unit) { return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s"); }

}  // namespace

std::string time_limit_words(std::chrono::milliseconds limit) {
  using namespace std::chrono;
  // 120,000 ms gives "2 minutes", 90,000 ms gives "90 seconds", and 1,500 ms gives "1500
  // milliseconds".
  if (limit % minutes(1) == 0ms) return counted(duration_cast<minutes>(limit).count(), "minute");
  if (limit % seconds(1) == 0ms) return counted(duration_cast<seconds>(limit).count(), "second");
  return counted(limit.count(), "millisecond");
}
