#include "fast_import/commit_import.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/sql_quote.h"
#include "base/statement.h"
#include "base/statement_deadline.h"
#include "base/ascii_case.h"
#include "fast_import/commit_engine.h"
#include "fast_import/commit_shards.h"
#include "fast_import/text_space.h"

namespace {

// The page's temporary triggers, its undo log's among them, are left out of the commit and put back
// after it: the commit writes its own undo entry, and nothing the page planted runs inside the
// host's own work, where the page's bounds on time and size do not hold.
constexpr const char* kPageTriggers = "SELECT name, sql FROM temp.sqlite_master WHERE type = 'trigger'";
constexpr std::string_view kCreateTrigger = "create trigger ";

// SQLite keeps a temporary trigger's text without TEMP; put it back so the trigger returns to
// the temporary schema.
std::string temp_trigger_sql(std::string_view sql) {
  sql = trim_start(sql);
  if (equals_ascii_lower(sql.substr(0, kCreateTrigger.size()), kCreateTrigger))
    return "CREATE TEMP TRIGGER " + std::string(sql.substr(kCreateTrigger.size()));
  return std::string(sql);
}

std::vector<std::size_t> included_positions(const StagedImport& staged) {
  std::vector<std::size_t> included;
  included.reserve(staged.rows.size());
  for (std::size_t i = 0; i < staged.rows.size(); ++i)
    if (staged.rows[i].include) included.push_back(i);
  return included;
}

std::expected<std::string, std::string> journal_mode(sqlite3* db, std::string_view sql) {
  auto mode = query_text(db, sql);
  if (!mode) return std::unexpected(mode.error());
  return mode->value_or("");
}

// What the commit changes on the connection before the engine runs, and putting it back.
class ConnectionSetup {
 public:
  explicit ConnectionSetup(sqlite3* db) : db_(db) {}

  // Steps before the engine; on failure what was already changed stays recorded for restore().
  SqlDone prepare(bool bulk, bool allow_journal_switch, CommitResult& result) {
    auto mode = journal_mode(db_, "PRAGMA journal_mode");
    if (!mode) return std::unexpected(mode.error());
    result.journal = *mode;
    if (bulk && allow_journal_switch && equals_ascii_lower(*mode, "wal")) {
      if (auto done = run_script(db_, "PRAGMA wal_checkpoint(TRUNCATE)"); !done) return done;
      auto switched = journal_mode_delete(db_);
      if (!switched) return std::unexpected(switched.error());
      switched_ = true;
      result.journal = *switched;
    }
    pragmas_set_ = true;
    // A small cache: the commit's pages go out to the file as the cache fills (the journal still
    // keeps the file whole on a crash), so its memory does not grow with the import, and the
    // commit measured no slower for it.
    if (auto done = run_script(db_, "PRAGMA foreign_keys = OFF; PRAGMA cache_size = -8192;"); !done) return done;
    auto triggers = query_schema_objects(db_, kPageTriggers);
    if (!triggers) return std::unexpected(triggers.error());
    for (SchemaObject& trigger : *triggers) {
      if (auto done = run_script(db_, "DROP TRIGGER temp." + quoted_name(trigger.name)); !done) return done;
      dropped_page_triggers_.push_back(std::move(trigger));
    }
    return {};
  }

  // Puts back the page's triggers, the PRAGMAs and the journal mode; every step runs, and the
  // failures are described together. Nothing when all went back.
  std::optional<std::string> restore() {
    std::vector<std::string> failures;
    for (const SchemaObject& trigger : dropped_page_triggers_)
      if (auto done = run_script(db_, temp_trigger_sql(trigger.sql)); !done)
        failures.push_back(fmt::format("trigger {}: {}", trigger.name, done.error()));
    dropped_page_triggers_.clear();
    if (pragmas_set_)
      if (auto done = run_script(db_, "PRAGMA foreign_keys = ON; PRAGMA cache_size = -16384;"); !done)
        failures.push_back(fmt::format("foreign keys: {}", done.error()));
    if (switched_) {
      auto mode = journal_mode_wal(db_);
      if (!mode)
        failures.push_back(fmt::format("journal mode: {}", mode.error()));
      else if (!equals_ascii_lower(*mode, "wal"))
        failures.push_back(fmt::format("journal mode stayed {}", *mode));
    }
    if (failures.empty()) return std::nullopt;
    std::string text = failures.front();
    for (std::size_t i = 1; i < failures.size(); ++i) text += "; " + failures[i];
    return text;
  }

 private:
  sqlite3* db_;
  bool switched_ = false;
  bool pragmas_set_ = false;
  std::vector<SchemaObject> dropped_page_triggers_;
};

std::string also_unrestored(std::string error, const std::optional<std::string>& unrestored) {
  if (!unrestored) return error;
  return fmt::format("{} (restoring the connection failed too: {}; reopen the data file before making more changes)",
                     error, *unrestored);
}

}  // namespace

std::expected<std::string, std::string> journal_mode_delete(sqlite3* db) {
  return journal_mode(db, "PRAGMA journal_mode = DELETE");
}

std::expected<std::string, std::string> journal_mode_wal(sqlite3* db) {
  return journal_mode(db, "PRAGMA journal_mode = WAL");
}

std::expected<CommitResult, CommitError> commit_import(sqlite3* db, const StagedImport& staged,
                                                       const CommitOptions& options,
                                                       const ImportProgressSink& progress) {
  // A transaction open before the import is the page's: the engine's BEGIN would fail on it, and a
  // rollback of the failed import would throw the page's change away.
  if (!sqlite3_get_autocommit(db)) return std::unexpected(CommitError{kImportDuringChange});
  auto start = std::chrono::steady_clock::now();
  CommitResult result;
  result.batch = options.batch;
  PhaseTimer timer;
  std::vector<std::size_t> included = included_positions(staged);
  result.skipped = staged.rows.size() - included.size();

  auto existing = query_int(db, "SELECT COUNT(*) FROM transactions");
  if (!existing) return std::unexpected(CommitError{existing.error()});
  auto existing_rows = static_cast<std::size_t>(std::max<std::int64_t>(*existing, 0));
  bool bulk = included.size() > existing_rows && included.size() > kBulkRows;
  ConnectionSetup setup(db);
  if (auto prepared = setup.prepare(bulk, options.allow_journal_switch, result); !prepared)
    return std::unexpected(CommitError{also_unrestored(prepared.error(), setup.restore())});

  std::vector<ShardDb> shards, extra;
  if (bulk && included.size() >= kShardRows) {
    auto opened = open_shards(db, options.shard_override);
    if (opened)
      shards = std::move(*opened);
    else
      shards_off(opened.error());
    if (!shards.empty())
      if (auto opened_extra = open_extra_shard(db)) extra.push_back(std::move(*opened_extra));
  }
  time_phase(timer, result, "prepare");

  StatementDeadline deadline(db, options.time_limit);
  auto engine = [&] {
    StatementDeadline::Timing timing(deadline);
    return commit_import_rows(db, EngineInput{shards, extra.empty() ? nullptr : &extra.front(), staged, included, bulk,
                                              options},
                              result, timer, progress);
  }();
  if (!engine && deadline.stopped())
    engine = std::unexpected(fmt::format("The import ran longer than {} and was stopped; nothing of it was saved",
                                         seconds_text(options.time_limit)));
  if (!engine && !sqlite3_get_autocommit(db)) (void)run_script(db, "ROLLBACK");
  close_shards(db, shards);
  close_shards(db, extra);
  auto unrestored = setup.restore();
  if (!engine) return std::unexpected(CommitError{also_unrestored(engine.error(), unrestored)});
  if (unrestored)
    return std::unexpected(CommitError{
        fmt::format("The import was saved, but restoring the connection failed ({}). Reopen the data file before "
                    "making more changes.",
                    *unrestored),
        true});
  time_phase(timer, result, "restore");
  result.total_ms = ms_since(start);
  progress("done", 1.0);
  return result;
}
