// The host's SQLite connection to the current data file. Move-only; closing happens when the
// owner drops it (a switch of data file, or the window's close).
// It owns its statement cache and the state of the page guard's authorizer; the latter lives on
// the heap so that SQLite's pointer to it survives a move of the connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <sqlite3.h>

#include "base/file_hold.h"
#include "base/statement_cache.h"
#include "base/statement_policy.h"

// A data file's connection shares the hold on its file (base/file_hold.h). The closer keeps it, so
// that it goes only after the handle is closed, whether the connection is dropped or replaced.
struct SqliteCloser {
  std::shared_ptr<const FileHold> hold;
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// Where the connection stood when its quick check last answered "ok": the rows changed on it and
// the schema's version then.
struct QuickCheckMark {
  std::int64_t total_changes = 0;
  std::int64_t schema_version = 0;
};

struct Connection {
  SqliteHandle db;
  std::unique_ptr<GuardState> guard = std::make_unique<GuardState>();
  StatementCache cache;
  std::optional<QuickCheckMark> quick_check_ok;
  sqlite3* get() const { return db.get(); }
  const std::shared_ptr<const FileHold>& hold() const { return db.get_deleter().hold; }
};
