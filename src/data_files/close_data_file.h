// Closing a data file: at a switch to another file and when the window closes. SQLite keeps the
// saved changes of a file in WAL mode in its -wal, named after the path the file was opened by, and
// does not fold them into a file that was renamed or moved as it closes it. So they are folded in
// before it closes, and the file holds them wherever it now is; the -wal left under the old name is
// emptied, so that nothing of it is ever replayed into another file that comes to bear that name.
#pragma once

#include <filesystem>
#include <optional>

#include "base/connection.h"

// What becomes of the books of a file that has no name left when it is closed: written back beside
// its path (gone_file_rescue.h), or left, when the person has just copied them elsewhere.
enum class GoneBooks { rescue, copied };

// Rolls back a change in progress, waits for the day's copy of the file under way (closing a
// descriptor of the file would drop the copy's SQLite locks), folds the -wal into the file and
// empties it (a checkpoint that waits for another program's reader up to the busy timeout), rescues
// the books of a file deleted or moved to another disk, and closes the connection before the hold
// on the file goes. The caller holds the connection lock; the connection is empty afterwards.
// Answers where the books were rescued to, if they were.
std::optional<std::filesystem::path> close_data_file(Connection& conn, GoneBooks gone = GoneBooks::rescue);
