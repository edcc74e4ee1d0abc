// A new data file is made whole before the page is told it exists: in WAL mode and with the page's
// current schema, written in one transaction. A file that SQLite could not switch to WAL, or that
// had no room for its schema, would otherwise be answered as made and fail at the page's first
// migration, while the recent list already named it.
#pragma once

#include <expected>
#include <string>

#include "base/connection.h"

inline constexpr const char* kNoRoomForNewFile =
    "There is no room for a new data file on that disk; nothing was made. Free some space there, or choose another "
    "place.";

// Writes the current schema into the empty database of `conn` and checks that it is in WAL mode;
// the error says in words why the file could not be made. A failed write leaves the database empty.
std::expected<void, std::string> make_new_data_file_whole(const Connection& conn);
