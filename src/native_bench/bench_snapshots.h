// The synthetic benchmark's month-balance rebuild: every account's balance written for each month
// that has transactions, dated the month's 28th, one implicit transaction per row.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

// The time of the rebuild in milliseconds.
std::expected<double, std::string> bench_rebuild_snapshots(sqlite3* db);
