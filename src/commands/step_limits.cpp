/*
 * Lowers the connection's length and LIKE pattern bounds for the page while an object lives. The
 * engine's refusals are put in the page's words.
 */
#include "commands/step_limits.h"

#include <fmt/format.h>

// sqlite3_limit answers the previous value while it sets the new one, so the initializers save
// what the destructor puts back.
PageStepLimits::PageStepLimits(sqlite3* db)
    : db_(db),
      value_limit_(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kPageValueLimit)),
      pattern_limit_(sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kPagePatternLimit)) {}

PageStepLimits::~PageStepLimits() {
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, value_limit_);
  sqlite3_limit(db_, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, pattern_limit_);
}

std::string in_step_limit_words(const std::string& engine_text) {
  if (engine_text == sqlite3_errstr(SQLITE_TOOBIG))
    return fmt::format("This query needs a text or blob larger than {} MiB and was stopped", kPageValueLimit >> 20);
  if (engine_text == "LIKE or GLOB pattern too complex")
    return fmt::format("This query's LIKE or GLOB pattern is longer than {} bytes and was stopped", kPagePatternLimit);
  return engine_text;
}
