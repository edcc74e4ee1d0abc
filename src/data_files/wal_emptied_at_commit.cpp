#include "data_files/wal_emptied_at_commit.h"

#include "data_files/busy_timeout.h"

namespace {

// How long a commit waits for another program's reader to leave the -wal. A `sqlite3` counting
// the rows of a large file holds it for a few tens of milliseconds; one that keeps a transaction
// open would otherwise stall every save for the whole busy timeout.
constexpr int kReaderWaitMs = 250;

// Runs after the commit is made and its write lock released; SQLite's own automatic checkpoint
// runs from here too. An error returned would fail a statement whose commit stands, so none is.
int empty_wal(void*, sqlite3* db, const char* schema, int) {
  sqlite3_busy_timeout(db, kReaderWaitMs);
  sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return SQLITE_OK;
}

}  // namespace

void empty_wal_at_each_commit(sqlite3* db) { sqlite3_wal_hook(db, empty_wal, nullptr); }
