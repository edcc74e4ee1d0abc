#include "fast_import/qif_file_import.h"

#include <chrono>
#include <memory>

#include "base/utc_date.h"
#include "fast_import/commit_import.h"
#include "fast_import/drop_stage.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/qif_file.h"
#include "fast_import/qif_parse.h"

namespace {

constexpr QifDateOrder kMonthFirst = 0;

}  // namespace

std::expected<QifImportResult, std::string> import_qif_path(Guarded<Connection>& db, const std::string& path,
                                                            std::chrono::milliseconds time_limit,
                                                            const ImportProgressSink& progress) {
  // Reading a FIFO or a device could block forever while every other command waits for the lock.
  if (auto regular = check_regular_file(path); !regular) return std::unexpected(regular.error());
  auto conn = db.lock();
  auto start = std::chrono::steady_clock::now();
  auto text = read_qif_text(path);
  if (!text) return std::unexpected(text.error());
  ParsedQif parsed = parse_qif(std::move(*text), kMonthFirst);
  if (parsed.unsupported > 0) return std::unexpected(std::string(kInvestmentRecords));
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
                         owned->accounts.empty() ? std::string() : owned->accounts.front().name,
                         std::move(*committed)};
  drop_stage_in_background(std::move(owned));
  return result;
}
