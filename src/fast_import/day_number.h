// Day numbers of "YYYY-MM-DD" dates in the proleptic Gregorian calendar: consecutive dates
// differ by 1. A part that is not made of digits reads as 1970, 1 or 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "fast_import/packed_date.h"

std::int64_t day_number(std::string_view date);
std::int64_t day_number(PackedDate date);
