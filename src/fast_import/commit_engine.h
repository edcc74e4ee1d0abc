// The transactional core of the host's QIF commit: in one SQLite transaction it resolves names,
// takes the balance triggers and (in bulk mode) most indexes of the written tables out of the
// way, writes the included rows with their counterparts and tag links, brings cached balances
// and balance snapshots up to date, rebuilds what it removed, records the undo entry and commits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/statement.h"
#include "fast_import/commit_result.h"
#include "fast_import/commit_shards.h"
#include "fast_import/stage_import.h"
#include "fast_import/staged_import.h"

struct EngineInput {
  const std::vector<ShardDb>& shards;
  const ShardDb* extra;  // where counterparts and tag links are written in parallel; none: on the main connection
  const StagedImport& staged;
  const std::vector<std::size_t>& included;  // positions of the included rows
  bool bulk = false;
  const CommitOptions& options;
};

// Begins and commits its own transaction; on failure the transaction is left open for the caller
// to roll back. Fills the counts of the result and appends its phases.
SqlDone commit_import_rows(sqlite3* db, const EngineInput& input, CommitResult& result, PhaseTimer& timer,
                           const ImportProgressSink& progress);
