#include "fast_import/qif_file_import.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "base/utc_date.h"
#include "fast_import/commit_import.h"
#include "fast_import/drop_stage.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/import_warnings.h"
#include "fast_import/qif_file.h"
#include "fast_import/qif_parse.h"

namespace {

constexpr QifDateOrder kMonthFirst = 0;

// The orders as the page's date order choice writes them.
constexpr std::string_view kOrderFormats[] = {"MM/DD/YY", "DD/MM/YY", "YYYY-MM-DD"};

}  // namespace

std::string month_first_refusal(std::size_t bad_dates, const std::optional<BetterDateOrder>& better) {
  std::string all_read =
      better ? fmt::format(", while all of its dates read as {}", kOrderFormats[date_order_index(better->order)]) : "";
  return fmt::format("This QIF has {} that cannot be read as {}{}. Nothing was imported: the regular import shows each "
                     "of them and lets you choose the date order.",
                     count_text(bad_dates, "date", "dates"), kOrderFormats[date_order_index(kMonthFirst)], all_read);
}

std::expected<QifImportResult, std::string> import_qif_path(Guarded<Connection>& db, const std::string& path,
                                                            std::chrono::milliseconds time_limit,
                                                            const ImportProgressSink& progress) {
  // Reading a FIFO or a device could block forever while every other command waits for the lock.
  if (auto regular = check_regular_file(path); !regular) return std::unexpected(regular.error());
  auto conn = db.lock();
  auto start = std::chrono::steady_clock::now();
  auto text = read_qif_text(path);
  if (!text) return std::unexpected(text.error());
  auto read = parse_qif_file(std::move(*text), kMonthFirst);
  if (!read) return std::unexpected(read.error());
  ParsedQif parsed = std::move(*read);
  if (parsed.unsupported > 0) return std::unexpected(std::string(kInvestmentRecords));
  if (parsed.bad_dates > 0) return std::unexpected(month_first_refusal(parsed.bad_dates, parsed.better_date_order));
  // A record whose amount could not be read, or dated outside the years books hold, stays unticked,
  // as the staged road shows it; here nobody can tick it, so it is a record the import could not read.
  const std::size_t unread = parsed.unread + std::ranges::count_if(parsed.rows, [](const StagedRow& row) { return !row.include; });
  double parse_ms = ms_since(start);

  auto staged = stage_import(conn->get(), std::move(parsed), parse_ms, progress);
  if (!staged) return std::unexpected(staged.error());
  auto owned = std::make_shared<StagedImport>(std::move(*staged));
  CommitOptions options{std::nullopt, new_batch_id(), today_utc(), true, time_limit};
  auto committed = commit_import(conn->get(), *owned, options, progress);
  if (!committed) {
    drop_stage_in_background(std::move(owned));
    return std::unexpected(in_guard_words(*conn->guard, committed.error().message));
  }
  const StageSummary& summary = owned->summary;
  QifImportResult result{parse_ms,
                         summary.stage_ms + summary.dedupe_ms,
                         committed->total_ms,
                         committed->transactions,
                         summary.duplicate,
                         unread,
                         owned->accounts.empty() ? std::string() : owned->accounts.front().name,
                         std::move(*committed)};
  drop_stage_in_background(std::move(owned));
  return result;
}
