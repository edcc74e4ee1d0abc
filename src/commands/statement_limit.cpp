/*
 * Words of the two time-limit refusals, with the limit given through seconds_text.
 */
#include "commands/statement_limit.h"

#include <fmt/format.h>

std::string statement_limit_text(std::chrono::milliseconds limit) {
  return fmt::format("This query ran longer than {} and was stopped", seconds_text(limit));
}

// `target` is the version asked for, and `version` is the one the file still records.
std::string migration_limit_text(std::int64_t target, std::chrono::milliseconds limit, std::int64_t version) {
  return fmt::format("Updating the data file to version {} ran longer than {} and was stopped; the file stays at version {}",
                     target, seconds_text(limit), version);
}
