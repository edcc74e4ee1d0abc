/*
 * Runs the native benchmark. run_native_bench reads the transaction count, clears and reopens the
 * benchmark database, then hands the open connection to one mode: a QIF import, a crash import, a
 * memory soak or the synthetic seeding run. Each mode prints one JSON report line to standard
 * output and returns the first failing step's message. The crash mode instead prints start and
 * done phase lines for a harness to follow. The connection opened here lives for the whole run,
 * and each mode only borrows its raw pointer.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/env.h"
#include "base/statement.h"
#include "fast_import/commit_result.h"
#include "fast_import/import_env.h"
#include "fast_import/stage_summary_json.h"
#include "native_bench/bench_database.h"
#include "native_bench/bench_import_qif.h"
#include "native_bench/bench_snapshots.h"
#include "native_bench/native_bench.h"
#include "native_bench/read_rss_kb.h"
#include "native_bench/seed_bench_data.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using BenchDone = std::expected<void, std::string>;

// Used when SORVIK_BENCH_N is unset, as the seeded row count of the synthetic and crash-import
// modes.
constexpr std::uint64_t kDefaultN = 100'000;
constexpr std::uint64_t kDefaultSoakOps = 2000;
constexpr std::uint64_t kSoakTransactions = 50'000;
constexpr std::uint64_t kSoakSampleEvery = 500;
// The synthetic run passes when its import time, scaled to 500,000 rows, is at most 10,000 ms.
constexpr std::uint64_t kBudget500kMs = 10'000;
constexpr double kBudgetRows = 500'000;
constexpr int kAccountsQueryRuns = 30;
constexpr const char* kAccountsQuery =
    "SELECT id, name, type, currency, closed, external_id, cost_basis, balance_cached AS balance FROM accounts "
    "ORDER BY closed, name";
// Bound to account 1, the one account seeding creates.
constexpr const char* kSoakQuery =
    "SELECT id FROM transactions WHERE account_id=? ORDER BY date DESC, id DESC LIMIT 100";

// Rounded half away from zero to `decimals` places.
double rounded(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

void print_line(const std::string& line) {
  // Each line is flushed at once, so a harness reading the pipe sees it even if the process is
  // killed right after.
  std::cout << line << '\n' << std::flush;
}

// Report keys are written in byte order: a plain (sorted) JSON object.
void print_report(const nlohmann::json& report) { print_line(report.dump()); }

// Runs the prepared query once, reading every row's first column; its time in milliseconds.
std::expected<double, std::string> timed_read(sqlite3* db, sqlite3_stmt* stmt) {
  auto start = Clock::now();
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) (void)sqlite3_column_int64(stmt, 0);
  double ms = ms_since(start);
  // The error text is read before the reset. The reset keeps the bindings, so the statement can be
  // run again as it is.
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite_error(db);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return std::unexpected(std::move(error));
  return ms;
}

// The database file's size (its WAL file not counted); 0 when it cannot be read.
std::uintmax_t file_bytes(const fs::path& path) {
  std::error_code ec;
  auto bytes = fs::file_size(path, ec);
  return ec ? 0 : bytes;
}

// Bytes per transaction of the file, to one decimal; null for a file without transactions.
nlohmann::json per_transaction(std::uintmax_t bytes, std::size_t transactions) {
  // Returning null avoids a division by zero.
  if (transactions == 0) return nullptr;
  return rounded(static_cast<double>(bytes) / static_cast<double>(transactions), 1);
}

BenchDone run_qif(sqlite3* db, const fs::path& path) {
  auto qif = env_text("SORVIK_BENCH_QIF");
  if (!qif) return std::unexpected(std::string("SORVIK_BENCH_QIF path required"));
  auto start = Clock::now();
  auto imported = bench_import_qif(db, *qif);
  double total_ms = ms_since(start);
  if (!imported) return std::unexpected(imported.error());
  // Both read as the import ends, the resident size first: the checks after it may grow it past the
  // peak read earlier.
  std::uint64_t rss_kb = read_rss_kb();
  std::uint64_t peak_kb = read_peak_rss_kb();
  // A failed check is reported as "fail" and a failed journal read as an empty text; neither stops
  // the report.
  auto check = bench_quick_check(db);
  auto journal = bench_journal_mode(db);
  // A small import stays in the WAL file; the size counted is the data file's once it holds everything.
  (void)run_script(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::uintmax_t bytes = file_bytes(path);
  std::size_t transactions = imported->summary.total;
  print_report({{"mode", "qif"},
                {"native", true},
                {"schema", "real"},
                {"path", path.string()},
                {"qif", *qif},
                {"summary", nlohmann::json(stage_summary_json(imported->summary))},
                {"commit", nlohmann::json(commit_result_to_value(imported->commit))},
                {"total_ms", rounded(total_ms, 1)},
                {"quick_check", check.value_or("fail")},
                {"journal_mode_after", journal.value_or("")},
                {"rss_kb", rss_kb},
                {"peak_rss_kb", peak_kb},
                {"peak_rss_bytes_per_txn", per_transaction(peak_kb * 1024, transactions)},
                {"file_bytes", bytes},
                {"file_bytes_per_txn", per_transaction(bytes, transactions)}});
  return {};
}

// Puts the path in double quotes with a backslash before each backslash or quote, so C:\tmp
// becomes "C:\\tmp".
std::string json_path_text(const fs::path& path) {
  std::string out = "\"";
  for (char c : path.string()) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + '"';
}

BenchDone run_crash_import(sqlite3* db, const fs::path& path, std::uint64_t n) {
  // The start line carries the pid and the file's path before any work begins, so a harness can
  // kill the process mid-import and then inspect that file.
  print_line(fmt::format(R"({{"phase":"start","pid":{},"n":{},"path":{}}})", ::getpid(), n, json_path_text(path)));
  if (auto qif = env_text("SORVIK_BENCH_QIF")) {
    if (auto imported = bench_import_qif(db, *qif); !imported) return std::unexpected(imported.error());
  } else {
    (void)seed_bench_data(db, n, "crash-batch");
  }
  print_line(R"({"phase":"done"})");
  return {};
}

BenchDone run_soak(sqlite3* db) {
  // SORVIK_UI_SOAK sets the number of queries.
  std::uint64_t ops = env_number("SORVIK_UI_SOAK").value_or(kDefaultSoakOps);
  if (auto seeded = seed_bench_data(db, kSoakTransactions, new_batch_id()); !seeded)
    return std::unexpected(seeded.error());
  // The first sample is taken after seeding, so the delta leaves out memory used by the seed.
  std::vector<RssSample> samples{{"start", read_rss_kb()}};
  auto start = Clock::now();
  auto query = prepare_statement(db, kSoakQuery);
  if (!query) return std::unexpected(query.error());
  // Bound once; sqlite3_reset in timed_read keeps the binding for every later run.
  sqlite3_bind_int64(query->get(), 1, 1);
  for (std::uint64_t i = 0; i < ops; ++i) {
    if (auto read = timed_read(db, query->get()); !read) return std::unexpected(read.error());
    // Samples are taken at i = 0, 500, 1000 and so on; the default 2000 operations give six
    // samples in all with start and end.
    if (i % kSoakSampleEvery == 0) samples.push_back({fmt::format("i{}", i), read_rss_kb()});
  }
  samples.push_back({"end", read_rss_kb()});
  // Whole milliseconds; the span includes preparing the query and taking the samples.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  std::uint64_t first = samples.front().rss_kb;
  std::uint64_t last = samples.back().rss_kb;
  print_report({{"mode", "soak"},
                {"ops", ops},
                {"ms", ms},
                {"rss_samples_kb", rss_samples_to_json(samples)},
                {"rss_start_kb", first},
                {"rss_end_kb", last},
                {"rss_delta_kb", static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first)}});
  return {};
}

std::expected<double, std::string> accounts_query_p95(sqlite3* db) {
  auto query = prepare_statement(db, kAccountsQuery);
  if (!query) return std::unexpected(query.error());
  std::array<double, kAccountsQueryRuns> times{};
  for (double& time : times) {
    auto ms = timed_read(db, query->get());
    if (!ms) return std::unexpected(ms.error());
    time = *ms;
  }
  std::sort(times.begin(), times.end());
  // With 30 runs the index is 30 * 95 / 100 = 28, the second-slowest time once sorted in ascending
  // order.
  return times[kAccountsQueryRuns * 95 / 100];
}

BenchDone run_synthetic(sqlite3* db, const fs::path& path, const std::string& mode, std::uint64_t n) {
  auto seeded = seed_bench_data(db, n, new_batch_id());
  if (!seeded) return std::unexpected(seeded.error());
  auto check = bench_quick_check(db);
  auto p95 = accounts_query_p95(db);
  if (!p95) return std::unexpected(p95.error());
  auto snapshots = bench_rebuild_snapshots(db);
  if (!snapshots) return std::unexpected(snapshots.error());
  // Linear scaling: 100,000 rows in 1,500 ms gives 1,500 * 5 = 7,500 ms, within the 10,000 ms
  // budget. Zero rows gives 0.
  double extrapolated =
      seeded->transactions == 0 ? 0 : static_cast<double>(seeded->ms) * (kBudgetRows / static_cast<double>(seeded->transactions));
  print_report({{"mode", mode},
                {"native", true},
                {"path", path.string()},
                {"transactions", seeded->transactions},
                {"import_ms", seeded->ms},
                {"extrapolated_500k_import_ms", static_cast<std::uint64_t>(extrapolated)},
                {"budget_500k_import_ms", kBudget500kMs},
                {"import_budget_met", extrapolated <= static_cast<double>(kBudget500kMs)},
                {"quick_check", check.value_or("err")},
                {"listAccounts_cached_p95_ms", rounded(*p95, 3)},
                {"snapshot_build_ms", rounded(*snapshots, 2)},
                {"rss_kb", read_rss_kb()},
                {"file_bytes", file_bytes(path)}});
  return {};
}

}  // namespace

std::expected<void, std::string> run_native_bench(const std::string& mode) {
  std::uint64_t n = env_number("SORVIK_BENCH_N").value_or(kDefaultN);
  fs::path path = bench_database_path();
  // A file that is not a benchmark database makes this fail, so the run stops before opening it.
  if (auto cleared = clear_bench_database(path); !cleared) return cleared;
  auto db = open_bench_database(path);
  if (!db) return std::unexpected(db.error());
  if (mode == "qif") return run_qif(db->get(), path);
  if (mode == "crash-import") return run_crash_import(db->get(), path, n);
  if (mode == "soak") return run_soak(db->get());
  // Any other mode name runs the synthetic benchmark and is echoed as the report's mode.
  return run_synthetic(db->get(), path, mode, n);
}
