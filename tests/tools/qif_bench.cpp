// Benchmark of the host's QIF pipeline on a generated file: read, parse, and stage into an
// empty data file and into one that already holds every row (all duplicates).
// Usage: qif_bench [transactions] [runs] (defaults 1,000,000 and 3). Prints every run and the best
// of the runs, since a shared machine makes single runs noisy.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>
#include <unistd.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include "base/statement.h"
#include "data_files/final_schema.h"
#include "data_files/open_data_file.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/qif_file.h"
#include "fast_import/qif_parse.h"
#include "fast_import/stage_import.h"
#include "qif_gen.h"
#include "sql_guard/page_guard.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs SQL text that returns no rows. Any failure prints SQLite's message and ends the benchmark,
// since timings on a half-built file would mean nothing.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sql failed: %s\n", err ? err : "");
    std::exit(1);
  }
}

// Unwraps prepare_statement's result, or prints its error and exits.
Statement prepare(sqlite3* db, const char* sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) {
    std::fprintf(stderr, "prepare failed: %s\n", stmt.error().c_str());
    std::exit(1);
  }
  return std::move(*stmt);
}

// SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the viewed text only has to live
// until this call returns. No value binds NULL.
void bind_optional(sqlite3_stmt* s, int index, const std::optional<std::string_view>& text) {
  if (text)
    sqlite3_bind_text(s, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(s, index);
}

// Insert statements answer SQLITE_DONE. The reset lets the same statement be stepped again for the
// next row, and its bindings stay until they are rebound.
void step_done(sqlite3* db, sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) {
    std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  sqlite3_reset(s);
}

// Writes the staged rows as plain transactions (with their fingerprints), as a commit would.
void fill_file(sqlite3* db, const StagedImport& staged) {
  // All inserts run in one transaction, so the fill is committed once instead of row by row.
  exec(db, "BEGIN");
  Statement account = prepare(db, "INSERT INTO accounts (id, name, type) VALUES (?1, ?2, ?3)");
  for (const StageAccount& a : staged.accounts) {
    // Account ids are the staged index plus one, the same mapping used for each transaction's
    // account_id below.
    sqlite3_bind_int64(account.get(), 1, static_cast<std::int64_t>(a.idx + 1));
    // SQLITE_STATIC is enough here, because staged outlives every step of this statement.
    sqlite3_bind_text(account.get(), 2, a.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(account.get(), 3, a.ty.c_str(), -1, SQLITE_STATIC);
    step_done(db, account.get());
  }
  Statement payee = prepare(db, "INSERT OR IGNORE INTO payees (name) VALUES (?1)");
  Statement txn = prepare(db,
                          "INSERT INTO transactions (account_id, date, amount, payee_id, memo, num, status, import_fp) "
                          "VALUES (?1, ?2, ?3, (SELECT id FROM payees WHERE name = ?4), ?5, ?6, ?7, ?8)");
  const StagedRows& rows = staged.rows;
  for (const StagedRow& row : rows) {
    // The payee is inserted before its transaction so the subselect bound to ?4 finds its id. With
    // no payee, ?4 is NULL, name = NULL matches nothing, and payee_id is left NULL.
    if (row.payee.present()) {
      bind_optional(payee.get(), 1, rows.get(row.payee));
      step_done(db, payee.get());
    }
    sqlite3_bind_int64(txn.get(), 1, static_cast<std::int64_t>(row.account + 1));
    bind_optional(txn.get(), 2, date_text(row.date));
    sqlite3_bind_int64(txn.get(), 3, row.amount);
    bind_optional(txn.get(), 4, rows.get(row.payee));
    bind_optional(txn.get(), 5, rows.get(row.memo));
    bind_optional(txn.get(), 6, rows.get(row.num));
    bind_optional(txn.get(), 7, cleared_text(row.cleared));
    auto fp = import_fp_text(row);
    // A row without a fingerprint stores NULL in import_fp.
    bind_optional(txn.get(), 8, fp ? std::optional<std::string_view>(*fp) : std::nullopt);
    step_done(db, txn.get());
  }
  exec(db, "COMMIT");
}

struct Timings {
  double read_ms = 0, parse_ms = 0, stage_ms = 0;
};

// Reads, parses and stages the file `runs` times; prints every run and keeps the last staging.
StagedImport timed_stage(sqlite3* db, const std::string& path, const char* label, int runs) {
  // staged is cleared at the top of each run, so the previous run's rows are freed before the next
  // staging. Only the last run's result is returned.
  StagedImport staged;
  std::vector<Timings> all;
  double mb = 0;
  for (int run = 0; run < runs; ++run) {
    staged = StagedImport{};
    Timings t;
    auto start = Clock::now();
    auto text = read_qif_text(path);
    if (!text) {
      std::fprintf(stderr, "read failed: %s\n", text.error().c_str());
      std::exit(1);
    }
    t.read_ms = ms_since(start);
    // Throughputs divide megabytes by milliseconds and scale by 1000: 96 MB read in 400 ms prints
    // 240 MB/s.
    mb = static_cast<double>(text->text.size()) / 1e6;
    auto parse_start = Clock::now();
    auto parsed = parse_qif_file(std::move(*text), 0);
    t.parse_ms = ms_since(parse_start);
    if (!parsed) {
      std::fprintf(stderr, "parse failed: %s\n", parsed.error().c_str());
      std::exit(1);
    }
    auto stage_start = Clock::now();
    // The progress callback ignores every report.
    auto result = stage_import(db, std::move(*parsed), t.read_ms + t.parse_ms, [](std::string_view, double) {});
    t.stage_ms = ms_since(stage_start);
    if (!result) {
      std::fprintf(stderr, "stage failed: %s\n", result.error().c_str());
      std::exit(1);
    }
    staged = std::move(*result);
    const StageSummary& s = staged.summary;
    std::printf("%s, run %d: read %.0f ms (%.0f MB/s), parse %.0f ms (%.0f MB/s), stage %.0f ms\n", label, run + 1,
                t.read_ms, mb / t.read_ms * 1e3, t.parse_ms, mb / t.parse_ms * 1e3, t.stage_ms);
    std::string parts = "  parts:";
    for (const auto& [name, ms] : s.parts) parts += fmt::format(" {} {:.0f} ms;", name, ms);
    std::printf("  rows %zu: new %zu, duplicate %zu, possible %zu, counterpart %zu; stage_ms %.0f, dedupe_ms %.0f\n%s\n",
                s.total, s.new_rows, s.duplicate, s.possible, s.counterpart, s.stage_ms, s.dedupe_ms, parts.c_str());
    all.push_back(t);
  }
  // Reads one field through a member pointer and keeps its lowest value across the runs, so each
  // stage reports its own best run.
  auto best = [&](double Timings::*field) {
    double m = all.front().*field;
    for (const auto& t : all) m = std::min(m, t.*field);
    return m;
  };
  std::printf("%s, best of %d: read %.0f ms, parse %.0f ms (%.0f MB/s), stage %.0f ms\n", label, runs,
              best(&Timings::read_ms), best(&Timings::parse_ms), mb / best(&Timings::parse_ms) * 1e3,
              best(&Timings::stage_ms));
  return staged;
}

}  // namespace

int main(int argc, char** argv) {
  // Example: "qif_bench 200000 5" stages 200,000 transactions five times for each file.
  std::size_t transactions = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
  int runs = argc > 2 ? std::stoi(argv[2]) : 3;
  // The folder is named after the process id, so two benchmarks running at once do not share
  // files.
  fs::path dir = fs::temp_directory_path() / fmt::format("qif-bench-{}", ::getpid());
  fs::create_directories(dir);
  std::string qif_path = (dir / "bench.qif").string();

  auto gen_start = Clock::now();
  // A fixed seed makes every run generate the same file.
  std::string text = generate_qif(QifGenOptions{.transactions = transactions, .seed = 42});
  std::ofstream(qif_path, std::ios::binary) << text;
  std::printf("generated %zu transactions, %.1f MB in %.0f ms\n", transactions, static_cast<double>(text.size()) / 1e6,
              ms_since(gen_start));
  // Swapping with an empty string releases the text's buffer before staging, which clear() would
  // not do.
  std::string().swap(text);

  // Opened as the host opens every data file (settings, lock file), then given the schema.
  auto opened = open_data_file(dir / "bench.sorvik", install_page_guard);
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().c_str());
    return 1;
  }
  sqlite3* db = opened->conn.get();
  exec(db, std::string(final_schema_sql()));

  // The first pass stages into the empty file. Its rows then fill the file, so the second pass
  // meets every one already present.
  StagedImport fresh = timed_stage(db, qif_path, "empty file", runs);
  auto fill_start = Clock::now();
  fill_file(db, fresh);
  std::printf("filled the file with %zu rows in %.0f ms\n", fresh.rows.size(), ms_since(fill_start));
  // Frees the staged rows before the second pass.
  fresh = StagedImport{};
  timed_stage(db, qif_path, "file holding every row", runs);
  // Assigning an error destroys the opened connection and lock first, so the folder holding them
  // can be removed.
  opened = std::unexpected(std::string());
  fs::remove_all(dir);
  return 0;
}
