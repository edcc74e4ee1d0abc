#include "fast_import/commit_engine.h"

#include <optional>

#include <fmt/format.h>

#include "base/sql_quote.h"
#include "base/statement.h"
#include "fast_import/commit_names.h"
#include "fast_import/commit_rows.h"
#include "fast_import/commit_snapshots.h"
#include "fast_import/commit_undo_entry.h"

namespace {

constexpr const char* kBalanceTriggers =
    "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'accounts_balance_%'";
constexpr const char* kIndexCandidates =
    "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name IN "
    "('transactions', 'splits', 'txn_tags')";
// Only rows with a bank transaction id enter this index, and the import writes none: without
// shards it stays, costing nothing, where building it again would read the whole table. Shards
// are copied in by raw records only into a table whose indexes they have too, and a unique
// index allows that only into an empty table: with shards it goes like the others.
constexpr std::string_view kFitidIndex = "transactions_fitid";

// The indexes to drop before a bulk insert and to build again after it: built once over all
// the rows, they are as fast as kept ones and packed whatever order the file's rows come in.
std::expected<std::vector<SchemaObject>, std::string> indexes_to_rebuild(sqlite3* db, bool bulk, bool with_shards) {
  std::vector<SchemaObject> to_drop;
  if (!bulk) return to_drop;
  auto candidates = query_schema_objects(db, kIndexCandidates);
  if (!candidates) return std::unexpected(candidates.error());
  for (SchemaObject& index : *candidates)
    if (with_shards || index.name != kFitidIndex) to_drop.push_back(std::move(index));
  return to_drop;
}

SqlDone drop_all(sqlite3* db, std::string_view kind, const std::vector<SchemaObject>& objects) {
  for (const SchemaObject& object : objects)
    if (auto done = run_script(db, fmt::format("DROP {} {}", kind, quoted_name(object.name))); !done) return done;
  return {};
}

SqlDone create_all(sqlite3* db, const std::vector<SchemaObject>& objects) {
  for (const SchemaObject& object : objects)
    if (auto done = run_script(db, object.sql); !done) return done;
  return {};
}

SqlDone add_to_cached_balances(sqlite3* db, const BalanceAggregate& aggregate) {
  auto stmt = prepare_statement(db, "UPDATE accounts SET balance_cached = balance_cached + ? WHERE id = ?");
  if (!stmt) return std::unexpected(stmt.error());
  for (auto [account, total] : aggregate.totals) {
    sqlite3_bind_int64(stmt->get(), 1, total);
    sqlite3_bind_int64(stmt->get(), 2, account);
    if (auto done = step_to_end(db, stmt->get()); !done) return done;
  }
  return {};
}

}  // namespace

SqlDone commit_import_rows(sqlite3* db, const EngineInput& input, CommitResult& result, PhaseTimer& timer,
                           const ImportProgressSink& progress) {
  bool with_shards = !input.shards.empty();
  // The shard workers write their attached databases while this transaction is open.
  if (auto begun = run_script(db, with_shards ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE"); !begun) return begun;
  auto before = read_name_table_ids(db);
  if (!before) return std::unexpected(before.error());

  auto resolved = resolve_names(db, input.staged, input.included, result);
  if (!resolved) return std::unexpected(resolved.error());
  time_phase(timer, result, "resolve_names");

  auto triggers = query_schema_objects(db, kBalanceTriggers);
  if (!triggers) return std::unexpected(triggers.error());
  if (auto done = drop_all(db, "TRIGGER", *triggers); !done) return done;
  auto indexes = indexes_to_rebuild(db, input.bulk, with_shards);
  if (!indexes) return std::unexpected(indexes.error());
  if (auto done = drop_all(db, "INDEX", *indexes); !done) return done;
  result.rebuilt_indexes = !indexes->empty();
  auto earliest_before = earliest_txn_date(db);
  if (!earliest_before) return std::unexpected(earliest_before.error());
  time_phase(timer, result, "drop_triggers_indexes");

  auto t0 = max_id(db, "transactions");
  if (!t0) return std::unexpected(t0.error());
  auto s0 = max_id(db, "splits");
  if (!s0) return std::unexpected(s0.error());
  auto created_at = query_text(db, "SELECT CURRENT_TIMESTAMP");
  if (!created_at) return std::unexpected(created_at.error());
  InsertInput rows{input.staged, input.included, *resolved, *t0, *s0, input.options.batch, created_at->value_or("")};
  auto aggregate = insert_rows_parallel(db, input.shards, input.extra, rows, result, timer, progress);
  if (!aggregate) return std::unexpected(aggregate.error());
  time_phase(timer, result, "insert_counterparts");
  progress("commit", 0.7);

  if (auto done = add_to_cached_balances(db, *aggregate); !done) return done;
  if (auto done = create_all(db, *triggers); !done) return done;
  if (auto done = create_all(db, *indexes); !done) return done;
  time_phase(timer, result, "rebuild_indexes");
  progress("commit", 0.85);

  auto snapshots = update_balance_snapshots(db, *aggregate, *t0, *earliest_before, input.options.today);
  if (!snapshots) return std::unexpected(snapshots.error());
  time_phase(timer, result, "snapshots");

  if (auto done = write_import_undo_entry(db, input.options.batch, *t0, *before); !done) return done;
  progress("commit", 0.95);
  if (auto done = run_script(db, "COMMIT"); !done) return done;
  time_phase(timer, result, "commit");
  return {};
}
