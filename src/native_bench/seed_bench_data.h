// Generated benchmark books: one checking account, one category, twenty payees and n
// transactions with one split each, dated through 28 days of every month from 2005 to 2024,
// written in one transaction with prepared single-row inserts into the full schema.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <sqlite3.h>

struct SeedResult {
  std::uint64_t ms = 0;  // the transaction's time in whole milliseconds
  std::uint64_t transactions = 0;
};

std::expected<SeedResult, std::string> seed_bench_data(sqlite3* db, std::uint64_t n, const std::string& batch);
