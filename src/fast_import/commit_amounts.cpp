/*
 * Gives a currency code's count of minor digits from two fixed lists, and rescales hundredths into
 * that many digits with JavaScript-style rounding.
 */
#include "fast_import/commit_amounts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr std::array<std::string_view, 17> kZeroDigit = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY",
                                                         "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                                         "VND", "VUV", "XAF", "XOF", "XPF"};
constexpr std::array<std::string_view, 7> kThreeDigit = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};

bool listed(const auto& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// Lower-case ASCII letters are raised by hand, so "jpy" finds JPY; other characters stay as they
// are.
int currency_digits(std::string_view code) {
  std::string upper(code);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (listed(kZeroDigit, upper)) return 0;
  if (listed(kThreeDigit, upper)) return 3;
  return 2;
}

// floor makes halves round up for negatives too: -2.5 gives -2, 2.5 gives 3.
std::int64_t round_half_up(double value) {
  double whole = std::floor(value);
  return static_cast<std::int64_t>(value - whole >= 0.5 ? whole + 1 : whole);
}

std::int64_t hundredths_in_digits(std::int64_t hundredths, int digits) {
  if (digits == 2) return hundredths;
  // For three digits 1234 becomes 12340; for zero, 1250 becomes 12.5, rounded to 13.
  return round_half_up(static_cast<double>(hundredths) * std::pow(10.0, digits - 2));
}
