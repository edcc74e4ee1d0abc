// Writes the rows of a bulk import with their own ids: one prepared statement per table, in the
// order payees, tags, transactions, splits, transaction tags, investment entries, so that every
// row finds the rows it refers to. It opens no transaction: the caller's decides.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <sqlite3.h>

#include "row_import/import_payload.h"

// The number of transactions plus investment entries written, or SQLite's message of the first
// row that failed (what ran before it stays written until the caller rolls back).
std::expected<std::int64_t, std::string> insert_import_rows(sqlite3* db, const ImportPayload& payload);
