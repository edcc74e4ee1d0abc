// The insert phase of the import commit: the included rows become `transactions` and `splits`
// rows (through in-memory shards filled in parallel and copied into the main file as each is
// done, or in batches on the main connection), tag links and the counterpart transactions of
// transfers, all with ids the commit assigns itself. A first parallel pass over the rows plans
// the ids and sums what the import adds to each account for the cached balances and snapshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "fast_import/commit_names.h"
#include "fast_import/commit_result.h"
#include "fast_import/commit_shards.h"
#include "fast_import/commit_snapshots.h"
#include "fast_import/stage_import.h"
#include "fast_import/staged_import.h"

// Included rows per batch on the main connection when there are no shards.
inline constexpr std::size_t kInsertBatchRows = 50'000;

struct InsertInput {
  const StagedImport& staged;
  const std::vector<std::size_t>& included;  // positions of the included rows, in staged order
  const ResolvedNames& names;
  std::int64_t t0 = 0;  // largest transaction id before the insert
  std::int64_t s0 = 0;  // largest split id before the insert
  std::string batch;
  std::string created_at;
};

// Writes every row of the import; fills result.transactions and result.counterparts, times the
// phases "insert_shards_parallel" (with shards) and "insert_rows", and reports "commit" progress.
// With shards, the tag links and counterparts are written into `extra` beside them, when given.
std::expected<BalanceAggregate, std::string> insert_rows_parallel(sqlite3* db, const std::vector<ShardDb>& shards,
                                                                  const ShardDb* extra, const InsertInput& input,
                                                                  CommitResult& result, PhaseTimer& timer,
                                                                  const ImportProgressSink& progress);
