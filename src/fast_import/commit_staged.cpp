/*
 * Takes the staged import out of its slot while the connection is locked, commits it under a new
 * batch id, and drops it in the background. A failed commit that did not reach the file returns
 * the import to the slot.
 */
#include "fast_import/commit_staged.h"

#include <memory>
#include <utility>

#include "fast_import/commit_import.h"
#include "fast_import/drop_stage.h"

std::expected<CommitResult, std::string> commit_staged(Guarded<Connection>& db, StageSlot& slot, const std::string& today,
                                                       std::chrono::milliseconds time_limit,
                                                       const ImportProgressSink& progress) {
  auto conn = db.lock();
  std::shared_ptr<StagedImport> staged = std::exchange(*slot.staged.lock(), nullptr);
  if (!staged) return std::unexpected(std::string(kNothingStaged));
  CommitOptions options{std::nullopt, new_batch_id(), today, true, time_limit};
  auto committed = commit_import(conn->get(), *staged, options, progress);
  if (committed) {
    drop_stage_in_background(std::move(staged));
    return std::move(*committed);
  }
  // An import that reached the file must not be offered for a second commit.
  if (!committed.error().committed) std::swap(staged, *slot.staged.lock());
  drop_stage_in_background(std::move(staged));
  return std::unexpected(in_guard_words(*conn->guard, committed.error().message));
}
