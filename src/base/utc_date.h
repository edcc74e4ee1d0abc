// Dates and times of day in UTC from the system clock, as backup names carry them.
#pragma once

#include <string>

// Today's UTC date as "YYYY-MM-DD"; a clock set before 1970 gives "1970-01-01".
std::string today_utc();

// The current UTC date and time of day as "YYYY-MM-DD-HHMMSS".
std::string utc_date_time_stamp();
