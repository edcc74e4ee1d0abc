#include "fast_import/commit_engine.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "base/env.h"
#include "base/sql_quote.h"
#include "base/statement.h"
#include "fast_import/commit_names.h"
#include "fast_import/commit_rows.h"
#include "fast_import/commit_snapshots.h"
#include "fast_import/commit_undo_entry.h"
#include "fast_import/import_env.h"

namespace {

constexpr const char* kBalanceTriggers =
    "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'accounts_balance_%'";
constexpr const char* kIndexCandidates =
    "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name IN "
    "('transactions', 'splits', 'txn_tags')";
// Kept in the main database while shards are copied in, and built by each shard for its own rows.
constexpr std::string_view kShardIndex = "transactions_account_date";

struct IndexPlan {
  std::vector<SchemaObject> to_drop;
  std::optional<std::string> shard_index_sql;
};

std::expected<IndexPlan, std::string> plan_indexes(sqlite3* db, bool bulk, bool with_shards) {
  IndexPlan plan;
  if (!bulk) return plan;
  auto candidates = query_schema_objects(db, kIndexCandidates);
  if (!candidates) return std::unexpected(candidates.error());
  auto live = split_env_list("SORVIK_IMPORT_LIVE_IDX");
  bool shard_index = with_shards && env_text("SORVIK_IMPORT_SHARD_IDX") != "0";
  for (SchemaObject& index : *candidates) {
    if (std::find(live.begin(), live.end(), index.name) != live.end()) continue;
    if (shard_index && index.name == kShardIndex)
      plan.shard_index_sql = index.sql;
    else
      plan.to_drop.push_back(std::move(index));
  }
  return plan;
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

// "PRAGMA threads" from SORVIK_IMPORT_THREADS when it is set; a value that is no number gives 0.
SqlDone apply_thread_setting(sqlite3* db) {
  auto text = env_text("SORVIK_IMPORT_THREADS");
  if (!text) return {};
  return run_script(db, fmt::format("PRAGMA threads = {}", parse_env_number(*text).value_or(0)));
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
  auto indexes = plan_indexes(db, input.bulk, with_shards);
  if (!indexes) return std::unexpected(indexes.error());
  if (auto done = apply_thread_setting(db); !done) return done;
  if (auto done = drop_all(db, "INDEX", indexes->to_drop); !done) return done;
  result.rebuilt_indexes = !indexes->to_drop.empty();
  auto earliest_before = earliest_txn_date(db);
  if (!earliest_before) return std::unexpected(earliest_before.error());
  time_phase(timer, result, "drop_triggers_indexes");

  auto t0 = max_id(db, "transactions");
  if (!t0) return std::unexpected(t0.error());
  auto s0 = max_id(db, "splits");
  if (!s0) return std::unexpected(s0.error());
  auto created_at = query_text(db, "SELECT CURRENT_TIMESTAMP");
  if (!created_at) return std::unexpected(created_at.error());
  InsertInput rows{input.staged,
                   input.included,
                   *resolved,
                   *t0,
                   *s0,
                   input.options.batch,
                   created_at->value_or(""),
                   indexes->shard_index_sql};
  auto aggregate = insert_rows_parallel(db, input.shards, rows, result, timer, progress);
  if (!aggregate) return std::unexpected(aggregate.error());
  time_phase(timer, result, "insert_counterparts");
  progress("commit", 0.7);

  if (auto done = add_to_cached_balances(db, *aggregate); !done) return done;
  if (auto done = create_all(db, *triggers); !done) return done;
  if (auto done = create_all(db, indexes->to_drop); !done) return done;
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
