// Real books for the import commit tests: a data file with the final schema on a plain
// connection, the page's undo log and the undo of an import group as the page runs them, QIF
// text staged against the file, and table dumps to compare files with.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/connection.h"
#include "data_files/final_schema.h"
#include "fast_import/commit_import.h"
#include "fast_import/qif_parse.h"
#include "fast_import/stage_import.h"
#include "qif_gen.h"

// The fixed date the tests pass as `today`, both to import_commit and through options_with, so
// that every run rebuilds month-end snapshots up to the same date.
inline constexpr const char* kToday = "2025-06-15";

// A failing ASSERT in a void helper returns only from this helper, so the test is marked failed
// but goes on; the message shows SQLite's error and the whole script.
inline void run_sql(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
}

// The rows of a query, one line per row, columns joined by "|" (NULL as "∅").
inline std::string dump_rows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
  std::string out;
  // Stepping stops at the first result that is not a row, so an error partway returns the rows
  // read so far without failing the test.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      if (c > 0) out += '|';
      // sqlite3_column_text gives null for a NULL column, hence "∅"; numbers come back as text, so
      // a row of 'Checking', -700, 'Shop' reads "Checking|-700|Shop".
      const auto* text = sqlite3_column_text(stmt, c);
      out += text ? reinterpret_cast<const char*>(text) : "∅";
    }
    out += '\n';
  }
  sqlite3_finalize(stmt);
  return out;
}

// The first column of the first row; -1 when the query returns no row, so a caller cannot tell
// that from a real -1.
inline std::int64_t query_number(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return value;
}

// Every row of every table of the final schema, in rowid order.
inline std::string dump_books(sqlite3* db) {
  std::string out;
  // Each table opens with its own "== name" line, so an empty table still shows and two dumps
  // compare equal only when each listed table holds the same rows in the same order.
  for (const char* table : {"accounts", "categories", "payees", "transactions", "splits", "tags", "txn_tags",
                            "balance_snapshots", "meta", "securities", "inv_txns", "rules"})
    out += fmt::format("== {}\n{}", table, dump_rows(db, fmt::format("SELECT * FROM {} ORDER BY rowid", table)));
  return out;
}

// A new data file of the final schema in WAL mode, opened as the host opens one.
inline SqliteHandle open_books(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // With NOMUTEX SQLite does no locking of its own on this connection, so only one thread at a
  // time may use it.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, flags, nullptr), SQLITE_OK);
  SqliteHandle db(raw);
  // foreign_keys is a per-connection setting and off by default, so it is set on every open; the
  // tests later expect journal_mode to read "wal".
  run_sql(raw, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
  // The schema runs only while user_version reads 0.
  if (query_number(raw, "PRAGMA user_version") == 0) run_sql(raw, std::string(final_schema_sql()));
  return db;
}

// Columns in declared order; a table that does not exist gives an empty list.
inline std::vector<std::string> column_names(sqlite3* db, const std::string& table) {
  std::vector<std::string> names;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, fmt::format("SELECT name FROM pragma_table_info('{}')", table).c_str(), -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  return names;
}

// The page's undo log and triggers on this connection (the page's installUndo).
inline void install_undo(sqlite3* db) {
  // Temp tables live on this connection only and are never written into the data file; the guarded
  // INSERT keeps undo_state at one row when it already exists.
  run_sql(db,
          "PRAGMA recursive_triggers = ON; CREATE TEMP TABLE IF NOT EXISTS undolog (seq INTEGER PRIMARY KEY, sql TEXT, "
          "label TEXT); CREATE TEMP TABLE IF NOT EXISTS redolog (seq INTEGER PRIMARY KEY, sql TEXT, label TEXT, tip "
          "INTEGER); CREATE TEMP TABLE IF NOT EXISTS undo_state (active INTEGER NOT NULL); INSERT INTO undo_state "
          "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM undo_state);");
  // 17 tables with three triggers each make the 51 that undo_trigger_count reports after a failed
  // commit.
  for (const char* table : {"accounts", "categories", "payees", "transactions", "splits", "securities", "prices",
                            "inv_txns", "lot_picks", "recurring", "tags", "txn_tags", "fx_rates", "rules", "budgets",
                            "loans", "account_external_ids"}) {
    std::vector<std::string> columns = column_names(db, table);
    std::string assignments, values;
    for (const std::string& c : columns) {
      if (!assignments.empty()) assignments += "||','||", values += "||','||";
      // Each trigger logs the statement that reverses its change; for columns id and name an
      // update logs e.g. UPDATE accounts SET id=1,name='Cash' WHERE rowid=1, the old values
      // written through quote().
      assignments += fmt::format("'{0}='||quote(old.{0})", c);
      values += fmt::format("quote(old.{})", c);
    }
    // Logging runs only while undo_state.active is nonzero; undo_import_group sets it to 0 while
    // replaying so the replay is not logged itself.
    std::string when = "WHEN (SELECT active FROM undo_state)";
    run_sql(db, fmt::format("CREATE TEMP TRIGGER undo_{0}_i AFTER INSERT ON main.{0} {1} BEGIN INSERT INTO "
                            "undolog(sql) VALUES ('DELETE FROM {0} WHERE rowid='||new.rowid); END;"
                            "CREATE TEMP TRIGGER undo_{0}_u AFTER UPDATE ON main.{0} {1} BEGIN INSERT INTO "
                            "undolog(sql) VALUES ('UPDATE {0} SET '||{2}||' WHERE rowid='||old.rowid); END;"
                            "CREATE TEMP TRIGGER undo_{0}_d AFTER DELETE ON main.{0} {1} BEGIN INSERT INTO "
                            "undolog(sql) VALUES ('INSERT INTO {0}(rowid,{3}) VALUES('||old.rowid||','||{4}||')'); END;",
                            table, when, assignments, fmt::join(columns, ","), values));
  }
}

inline std::int64_t undo_trigger_count(sqlite3* db) {
  // The underscore is escaped because in LIKE a bare one matches any character.
  return query_number(db, "SELECT COUNT(*) FROM temp.sqlite_master WHERE type = 'trigger' AND name LIKE 'undo\\_%' "
                          "ESCAPE '\\'");
}

// The page's undo of the newest group when it is an import group: its statements replayed
// newest first with logging off, cached balances recomputed, the group and the redo log gone.
inline void undo_import_group(sqlite3* db) {
  // Rows with NULL sql mark where a group starts; the newest marker bounds the group, and the
  // assertion fails when there is none.
  std::int64_t marker = query_number(db, "SELECT seq FROM undolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1");
  ASSERT_GT(marker, 0);
  std::string statements = dump_rows(db, fmt::format("SELECT sql FROM undolog WHERE seq > {} ORDER BY seq DESC", marker));
  // Replayed newest first, the group must open with a DELETE FROM balance_snapshots, that is, the
  // newest change logged in the group inserted a snapshot.
  ASSERT_TRUE(statements.starts_with("DELETE FROM balance_snapshots")) << statements;
  // Deferred foreign keys let rows be removed and restored in reverse order while references are
  // briefly broken; they are checked at COMMIT.
  run_sql(db, "BEGIN; UPDATE undo_state SET active = 0; PRAGMA defer_foreign_keys = ON;");
  run_sql(db, statements);
  run_sql(db,
          "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = "
          "accounts.id), 0); UPDATE undo_state SET active = 1; DELETE FROM redolog;");
  // The marker row and every statement after it go in the same transaction as the replay.
  run_sql(db, fmt::format("DELETE FROM undolog WHERE seq >= {}; COMMIT;", marker));
}

inline StagedImport stage_text(sqlite3* db, const std::string& qif) {
  // Parses and stages with a progress callback that ignores every report; on failure the test is
  // marked failed and an empty StagedImport comes back so the caller can go on.
  auto staged = stage_import(db, parse_qif(qif, 0), 0, [](std::string_view, double) {});
  EXPECT_TRUE(staged) << (staged ? "" : staged.error());
  return staged ? std::move(*staged) : StagedImport{};
}

inline StagedImport stage_generated(sqlite3* db, std::size_t transactions, std::uint64_t seed = 7) {
  return stage_text(db, generate_qif({.transactions = transactions, .seed = seed}));
}

inline CommitOptions options_with(std::optional<std::size_t> shards = std::nullopt) {
  // A new batch id on each call.
  return CommitOptions{shards, new_batch_id(), kToday, true};
}

inline auto no_progress() {
  return [](std::string_view, double) {};
}

// Breaches of the book-keeping rules the commit must keep, one line each; empty when sound.
inline std::string rule_breaches(sqlite3* db) {
  // One "kind|id" line per breach: balance, split sum, inline with splits, link not answered by
  // its opposite amount, snapshot, foreign key or quick_check; e.g. account 3 cached at 100 with
  // transactions summing 90 gives "balance|3".
  return dump_rows(db,
                   "SELECT 'balance', id FROM accounts a WHERE balance_cached <> COALESCE((SELECT SUM(amount) FROM "
                   "transactions WHERE account_id = a.id), 0) "
                   "UNION ALL SELECT 'splits', id FROM transactions t WHERE inl = 0 AND amount <> (SELECT "
                   "COALESCE(SUM(amount), 0) FROM splits WHERE txn_id = t.id) "
                   "UNION ALL SELECT 'inline', id FROM transactions t WHERE inl = 1 AND EXISTS (SELECT 1 FROM splits "
                   "WHERE txn_id = t.id) "
                   "UNION ALL SELECT 'link', id FROM splits s WHERE link_split_id IS NOT NULL AND NOT EXISTS (SELECT 1 "
                   "FROM splits o WHERE o.id = s.link_split_id AND o.link_split_id = s.id AND o.amount = -s.amount) "
                   "UNION ALL SELECT 'snapshot', account_id || ' ' || asof FROM balance_snapshots b WHERE balance <> "
                   "(SELECT COALESCE(SUM(amount), 0) FROM transactions WHERE account_id = b.account_id AND date <= "
                   "b.asof) "
                   "UNION ALL SELECT 'fk', \"table\" FROM pragma_foreign_key_check "
                   "UNION ALL SELECT 'check', quick_check FROM pragma_quick_check WHERE quick_check <> 'ok'");
}
