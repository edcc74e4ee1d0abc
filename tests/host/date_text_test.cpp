/*
 * Checks is_date_text against a table: only a real calendar day written as a four-digit year,
 * two-digit month and two-digit day joined by hyphens passes.
 */
#include "base/date_text.h"

#include <gtest/gtest.h>

TEST(DateText, OnlyRealDaysInTheirOwnFormat) {
  struct Case {
    const char* text;
    bool date;
  };
  // 1900-02-29 fails while 2000-02-29 passes, so the century leap-year rule is kept; any padding,
  // separator, sign or extra character fails.
  const Case cases[] = {
      {"2024-02-29", true},  {"2000-02-29", true},   {"1900-02-28", true},  {"0001-01-01", true},
      {"2024-12-31", true},  {"2023-02-29", false},  {"1900-02-29", false}, {"2024-04-31", false},
      {"2024-00-10", false}, {"2024-13-01", false},  {"2024-01-00", false}, {"2024-1-01", false},
      {"24-01-01", false},   {"2024/01/01", false},  {"2024-01-01x", false}, {" 2024-01-01", false},
      {"2024-0a-01", false}, {"+024-01-01", false},  {"", false},           {"today", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_date_text(c.text), c.date) << c.text;
}
