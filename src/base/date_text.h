// Dates as the page and the data file write them: the text "YYYY-MM-DD".
#pragma once

#include <string_view>

// True for exactly ten characters "YYYY-MM-DD", all digits but the two hyphens, that name a day
// of the (proleptic) Gregorian calendar: 2024-02-29 is one, 2023-02-29 and 2024-13-01 are not.
bool is_date_text(std::string_view text);
