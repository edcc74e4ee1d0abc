// The host's SQLite connection to the current data file. Move-only; closing happens when the
// owner drops it (a switch of data file, or never: at exit the operating system closes files).
#pragma once

#include <memory>

#include <sqlite3.h>

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct Connection {
  SqliteHandle db;
  sqlite3* get() const { return db.get(); }
};
