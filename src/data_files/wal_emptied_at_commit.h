// What a data file's connection answers as saved is in the data file itself. SQLite in WAL mode
// keeps a commit in the -wal named after the path the file was opened by, and folds it into the
// file only later; a file moved to another disk, reached by another name after a crash, or replaced
// by another file would then lose the commit, or have it replayed into a file it never belonged to.
// So each commit is folded into the file at once and the -wal emptied, before the statement that
// committed returns.
#pragma once

#include <sqlite3.h>

// From now on, after every commit on `db` (the page's COMMIT, a statement of its own outside a
// transaction, an import's commit, a migration), copies the -wal into the file, syncs it and
// truncates the -wal. Another program's reader that still reads from the -wal is waited for a
// little; when it holds on longer the commit stands as made (no error), what it kept from the file
// stays in the -wal and goes into the file at the next commit or when the file is closed.
void empty_wal_at_each_commit(sqlite3* db);
