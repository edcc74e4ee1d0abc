/*
 * Records the undo entry of a host import. It first reads the largest name-table ids before
 * anything is written, and afterwards writes a marker and one undo statement into the temporary
 * undo log, but only when that log exists.
 */
#include "fast_import/commit_undo_entry.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/sql_quote.h"
#include "base/statement.h"

// Any row created later in these tables has an id above these values.
std::expected<NameTableIds, std::string> read_name_table_ids(sqlite3* db) {
  NameTableIds ids;
  for (auto [field, table] : {std::pair{&ids.tags, "tags"}, std::pair{&ids.payees, "payees"},
                              std::pair{&ids.categories, "categories"}, std::pair{&ids.accounts, "accounts"}}) {
    auto id = max_id(db, table);
    if (!id) return std::unexpected(id.error());
    *field = *id;
  }
  return ids;
}

std::expected<std::int64_t, std::string> has_undolog(sqlite3* db) {
  return query_int(db, "SELECT COUNT(*) FROM temp.sqlite_master WHERE name = 'undolog'");
}

SqlDone insert_undo_barrier(sqlite3* db) {
  return run_script(db, "INSERT INTO temp.undolog (sql, label) VALUES (NULL, 'Import')");
}

std::string build_import_undo_sql(std::string_view batch, std::int64_t t0) {
  std::string quoted = sql_quote(batch);
  // Batch "b1" with t0 5 gives "id > 5 AND import_batch='b1'". A negative t0 counts as 0.
  std::string condition = fmt::format("id > {} AND import_batch={}", std::max<std::int64_t>(t0, 0), quoted);
  // Every snapshot is deleted and each account's cached balance is recomputed from the
  // transactions that remain.
  return fmt::format(
      "DELETE FROM balance_snapshots;"
      "DELETE FROM txn_tags WHERE txn_id IN (SELECT id FROM transactions WHERE {0});"
      "DELETE FROM splits WHERE txn_id IN (SELECT id FROM transactions WHERE {0});"
      "DELETE FROM transactions WHERE {0};"
      "DELETE FROM lot_picks WHERE sell_id IN (SELECT id FROM inv_txns WHERE import_batch={1}) OR lot_id IN "
      "(SELECT id FROM inv_txns WHERE import_batch={1});"
      "DELETE FROM inv_txns WHERE import_batch={1};"
      "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = "
      "accounts.id), 0)",
      condition, quoted);
}

// No undolog means nothing is written. The marker goes in before the statement.
SqlDone write_import_undo_entry(sqlite3* db, std::string_view batch, std::int64_t t0, const NameTableIds& before) {
  auto logs = has_undolog(db);
  if (!logs) return std::unexpected(logs.error());
  if (*logs < 1) return {};
  if (auto marked = insert_undo_barrier(db); !marked) return marked;
  std::string text = build_import_undo_sql(batch, t0);
  // These deletes are appended after the page's text, so the statement still begins "DELETE FROM
  // balance_snapshots".
  for (auto [table, id] : {std::pair{"tags", before.tags}, std::pair{"payees", before.payees},
                           std::pair{"categories", before.categories}, std::pair{"accounts", before.accounts}})
    text += fmt::format(";DELETE FROM {} WHERE id > {}", table, id);
  auto stmt = prepare_statement(db, "INSERT INTO temp.undolog (sql) VALUES (?)");
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  return step_to_end(db, stmt->get());
}
