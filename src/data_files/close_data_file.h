// Closing a data file: at a switch to another file and when the window closes. SQLite keeps the
// saved changes of a file in WAL mode in its -wal, named after the path the file was opened by, and
// does not fold them into a file that was renamed or moved as it closes it. So they are folded in
// before it closes, and the file holds them wherever it now is; the -wal left under the old name is
// emptied, so that nothing of it is ever replayed into another file that comes to bear that name.
#pragma once

#include "base/connection.h"

// Rolls back a change in progress, waits for the day's copy of the file under way (closing a
// descriptor of the file would drop the copy's SQLite locks), folds the -wal into the file and
// empties it (a checkpoint that waits for another program's reader up to the busy timeout), and
// closes the connection before the hold on the file goes. The caller holds the connection lock; the
// connection is empty afterwards.
void close_data_file(Connection& conn);
