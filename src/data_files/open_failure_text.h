// What the user is told when a data file cannot be opened: what happened and what to do, in words,
// where the system or SQLite would say only "Permission denied" or "disk I/O error".
#pragma once

#include <filesystem>
#include <string>

#include <sqlite3.h>

// Why the lock file beside the data file could not be opened or created, from the system's error
// number: the system's own text but for a place the user may not change.
std::string lock_file_failure_text(const std::filesystem::path& data_file, int err);

// A failure of SQLite on the data file's new connection, whose message is `message`.
std::string sqlite_open_failure_text(sqlite3* db, const std::filesystem::path& data_file, std::string message);
