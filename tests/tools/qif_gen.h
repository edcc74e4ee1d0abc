// A generator of realistic QIF files for tests and benchmarks: an account list, a category
// list, then each account's transactions with payees, categories, classes, cleared marks,
// split transactions and transfers whose other side appears in the other account.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct QifGenOptions {
  std::size_t transactions = 1000;  // rows in all accounts together, both sides of transfers counted
  std::uint64_t seed = 1;
  // Adds records that the parser skips or only counts: bad dates, an investment account, prices.
  bool oddities = false;
};

std::string generate_qif(const QifGenOptions& options);
