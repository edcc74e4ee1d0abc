/*
 * Runs the staging command from start to end. It checks the path, then, under the connection lock,
 * reads the QIF text, parses it in the chosen date order, stages it and times the parse. The new
 * staged import replaces the slot's previous one through a swap under the slot's lock.
 */
#include "fast_import/stage_file.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "fast_import/drop_stage.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/qif_file.h"

std::expected<StageSummary, std::string> stage_file(Guarded<Connection>& db, StageSlot& slot, const std::string& path,
                                                    QifDateOrder order, const ImportProgressSink& progress) {
  // Reading a FIFO or a device could block or never end while every other command waits for the lock.
  if (auto regular = check_regular_file(path); !regular) return std::unexpected(regular.error());
  auto conn = db.lock();
  auto start = std::chrono::steady_clock::now();
  progress("parse", 0.0);
  auto text = read_qif_text(path);
  if (!text) return std::unexpected(text.error());
  auto parsed = parse_qif_file(std::move(*text), order);
  if (!parsed) return std::unexpected(parsed.error());
  // Clamped so the reported parse time is never below zero.
  double parse_ms = std::max(0.0, ms_since(start));
  auto staged = stage_import(conn->get(), std::move(*parsed), parse_ms, progress);
  if (!staged) return std::unexpected(staged.error());
  StageSummary summary = staged->summary;
  auto fresh = std::make_shared<StagedImport>(std::move(*staged));
  // After the swap, `fresh` holds the previous import, or null, and the background drop frees it
  // instead of this thread.
  std::swap(fresh, *slot.staged.lock());
  drop_stage_in_background(std::move(fresh));
  return summary;
}
