// Closing a data file: at a switch to another file and when the window closes. SQLite keeps the
// saved changes of a file in WAL mode in its -wal, named after the path the file was opened by, and
// does not fold them into a file that was renamed or moved as it closes it. So they are folded in
// before it closes, and the file holds them wherever it now is. What SQLite and the lock leave under
// a path that no longer leads to the file goes, unless another file has taken the path, so that
// nothing of it is ever replayed into another file that comes to bear that name.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/connection.h"

// What becomes of the books of a file that has no name left when it is closed: written back beside
// its path (gone_file_rescue.h), or left, when they have just been copied elsewhere.
enum class GoneBooks { rescue, copied };

// Rolls back a change in progress, waits for the day's copy of the file under way (closing a
// descriptor of the file would drop the copy's SQLite locks), folds the -wal into the file and
// empties it (a checkpoint that waits for another program's reader up to the busy timeout), rescues
// the books of a file deleted or moved to another disk, and closes the connection before the hold
// on the file goes. Once the path it was opened by leads nowhere, or only to its rescued books, the
// -wal, the -shm and the lock file under that path are removed: the caller holds that lock until
// after this, so no other opening can be using them. The caller holds the connection lock.
// Answers where the books were rescued to, if they were. When they could not be written beside the
// path, answers why and leaves the connection open, settled (nothing in progress, the -wal folded
// in), for the caller to keep them elsewhere and then close it with GoneBooks::copied.
std::expected<std::optional<std::filesystem::path>, std::string> close_data_file(Connection& conn,
                                                                                 GoneBooks gone = GoneBooks::rescue);
