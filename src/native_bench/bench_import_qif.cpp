/*
 * Runs one QIF file through the host's import: read its text, parse it, stage the parsed rows in
 * the database, then commit them as a new batch dated today, with no-op progress callbacks. Both
 * times printed to standard error are counted from the same start, so the parse figure includes
 * the read. The staged import is moved into a shared pointer so that drop_stage_in_background can
 * take it whether the commit succeeds or fails.
 */
#include "native_bench/bench_import_qif.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "base/env.h"
#include "base/utc_date.h"
#include "fast_import/commit_import.h"
#include "fast_import/drop_stage.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/qif_file.h"
#include "fast_import/qif_parse.h"

namespace {

constexpr QifDateOrder kMonthFirst = 0;

}  // namespace

std::expected<BenchImport, std::string> bench_import_qif(sqlite3* db, const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  auto text = read_qif_text(path);
  if (!text) return std::unexpected(text.error());
  double read_ms = ms_since(start);
  auto parsed = parse_qif_file(std::move(*text), kMonthFirst);
  if (!parsed) return std::unexpected(parsed.error());
  double parse_ms = ms_since(start);
  std::cerr << fmt::format("read {} ms, parse+read {} ms", std::llround(read_ms), std::llround(parse_ms)) << '\n';

  auto staged = stage_import(db, std::move(*parsed), parse_ms, [](std::string_view, double) {});
  if (!staged) return std::unexpected(staged.error());
  auto owned = std::make_shared<StagedImport>(std::move(*staged));
  // The last option is true unless SORVIK_IMPORT_JOURNAL is exactly "wal"; an unset variable also
  // gives true.
  CommitOptions options{std::nullopt, new_batch_id(), today_utc(), env_text("SORVIK_IMPORT_JOURNAL") != "wal"};
  auto committed = commit_import(db, *owned, options, [](std::string_view, double) {});
  if (!committed) {
    drop_stage_in_background(std::move(owned));
    return std::unexpected(std::move(committed.error().message));
  }
  BenchImport result{owned->summary, std::move(*committed)};
  drop_stage_in_background(std::move(owned));
  return result;
}
