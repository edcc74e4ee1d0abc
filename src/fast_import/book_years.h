// The years a person's books can hold, as the page counts them: a QIF date outside them is a slip (a
// year written as 0100, or 2204), so its row starts unticked with a warning; booked, it would give
// every account a balance snapshot for each month between it and today.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fast_import/packed_date.h"

// No one keeps their own books from before this year: an earlier date is written wrong.
inline constexpr int kFirstBookYear = 1900;
// Files date entries ahead (scheduled payments, statement ends, planned books) by years; a century ahead is a slip.
inline constexpr int kBookYearsAhead = 10;

// The last year books can hold, counted from today's UTC year.
int last_book_year();

inline bool in_book_years(PackedDate date, int last_year) {
  return date_year(date) >= kFirstBookYear && date_year(date) <= last_year;
}

// The warning naming an entry whose date lies outside the years books hold, in the page's words.
std::string out_of_years_warning(PackedDate date, std::optional<std::string_view> payee, int last_year);
