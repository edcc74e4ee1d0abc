/*
 * Counts the last year books can hold from today's UTC year, and words the page's warning for an
 * entry dated outside the book years.
 */
#include "fast_import/book_years.h"

#include <fmt/format.h>

#include "base/utc_date.h"
#include "fast_import/import_amount.h"

int last_book_year() { return std::stoi(today_utc().substr(0, 4)) + kBookYearsAhead; }

std::string out_of_years_warning(PackedDate date, std::optional<std::string_view> payee, int last_year) {
  return fmt::format("Date of {} lies outside the years books hold ({} to {}): left unticked", entry_name(date, payee),
                     kFirstBookYear, last_year);
}
