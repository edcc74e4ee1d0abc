// Amounts of the host's QIF road in the minor units of the account they land in. The parser reads
// every amount as hundredths; an account whose currency has 0 or 3 minor digits gets the amount
// rescaled the way the page's import rescales it, so a JPY account does not get 100 times too much.
#pragma once

#include <cstdint>
#include <string_view>

// 0 for the zero-digit currencies, 3 for the three-digit ones, 2 for every other code; the code
// is compared upper-cased.
int currency_digits(std::string_view code);

// The nearest integer, an exact half toward positive infinity (JavaScript's Math.round).
std::int64_t round_half_up(double value);

// Hundredths in minor units of a currency with `digits` minor digits: the double product rounded
// to the nearest integer, an exact half toward positive infinity; unchanged for two digits.
std::int64_t hundredths_in_digits(std::int64_t hundredths, int digits);
