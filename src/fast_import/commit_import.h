// The frame of a host import commit: it decides whether the import is a bulk import, prepares
// the connection (journal mode, PRAGMAs, the page's undo triggers removed, in-memory shards),
// runs the commit engine, and puts the connection back as it was whether the engine succeeded
// or not. Used by import_commit, import_qif_file and the native benchmark.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include <sqlite3.h>

#include "fast_import/commit_result.h"
#include "fast_import/stage_import.h"
#include "fast_import/staged_import.h"

// An import is bulk only above this many included rows (and with more of them than the file
// already holds): then indexes are dropped and rebuilt and a WAL file runs without its WAL.
inline constexpr std::size_t kBulkRows = 5'000;
// Bulk imports from this many included rows on spread their inserts over in-memory shards.
inline constexpr std::size_t kShardRows = 20'000;

struct CommitError {
  std::string message;
  // The import is in the file; only putting the connection back failed. Never commit it again.
  bool committed = false;
};

inline constexpr const char* kImportDuringChange =
    "The import cannot start while the data file has a change in progress; try again when it has been saved.";

// Writes the included rows of the staged import (left unchanged) in one transaction, which a
// failure rolls back. While the page holds a transaction open it refuses (kImportDuringChange) and
// leaves the page's transaction as it was.
std::expected<CommitResult, CommitError> commit_import(sqlite3* db, const StagedImport& staged,
                                                       const CommitOptions& options,
                                                       const ImportProgressSink& progress);

// "PRAGMA journal_mode = DELETE": the mode SQLite answers.
std::expected<std::string, std::string> journal_mode_delete(sqlite3* db);
// "PRAGMA journal_mode = WAL": the mode SQLite answers.
std::expected<std::string, std::string> journal_mode_wal(sqlite3* db);
