// The benchmark's own database: where it lives, when an existing file may be replaced, and
// opening it with the final schema. It is never the user's data file: no lock file, no backup,
// no integrity check; and a file that is not a benchmark database is never deleted.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/connection.h"

// Marks a database the benchmark created (SQLite's application_id header field).
inline constexpr int kBenchApplicationId = 0x42524c42;

// SORVIK_DB, else "sorvik-native-bench-{pid}.sqlite3" in the temporary folder.
std::filesystem::path bench_database_path();

// True for a file the benchmark may replace: empty, an SQLite database without any schema
// object, or one that carries the benchmark's application id.
bool is_bench_database(const std::filesystem::path& path);

// Unless SORVIK_BENCH_KEEP is "1", deletes an existing benchmark database with the -wal, -shm
// and -journal files beside it (a stale one would be applied to the new file); refuses any
// other file. A failed deletion is ignored.
std::expected<void, std::string> clear_bench_database(const std::filesystem::path& path);

// Opens the database and gives a new one the final schema (and the page size SORVIK_PAGE_SIZE asks for).
std::expected<SqliteHandle, std::string> open_bench_database(const std::filesystem::path& path);

// The first row of "PRAGMA quick_check" and of "PRAGMA journal_mode".
std::expected<std::string, std::string> bench_quick_check(sqlite3* db);
std::expected<std::string, std::string> bench_journal_mode(sqlite3* db);
