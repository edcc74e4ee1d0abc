// The undo entry of a host import: one group in the page's undo log, a marker labelled "Import"
// and one statement that removes everything the import wrote. The statement is the page's own
// import undo text, so the page's undo recognises it (it begins "DELETE FROM balance_snapshots")
// and replays it as a script with logging off; the host adds the removal of created names.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "base/statement.h"

// The largest ids of the name tables before the commit wrote anything.
struct NameTableIds {
  std::int64_t tags = 0;
  std::int64_t payees = 0;
  std::int64_t categories = 0;
  std::int64_t accounts = 0;
};

std::expected<NameTableIds, std::string> read_name_table_ids(sqlite3* db);

// How many objects named "undolog" the temporary schema holds (0 before the page installs undo).
std::expected<std::int64_t, std::string> has_undolog(sqlite3* db);

SqlDone insert_undo_barrier(sqlite3* db);

// The page's undo text of an import: batch id quoted, transactions above t0 (0 when below 1).
std::string build_import_undo_sql(std::string_view batch, std::int64_t t0);

// Writes the marker and the statement when the connection has an undo log; nothing otherwise.
SqlDone write_import_undo_entry(sqlite3* db, std::string_view batch, std::int64_t t0, const NameTableIds& before);
