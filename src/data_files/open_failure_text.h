// What the user is told when a data file cannot be opened: what happened and what to do, in words,
// where the system or SQLite would say only "Permission denied" or "disk I/O error".
#pragma once

#include <filesystem>
#include <string>

#include <sqlite3.h>

inline constexpr const char* kFullDiskAtOpen =
    "The disk this data file is on is full, so it cannot be opened. Free some space on that disk, then open the "
    "file again.";

// Why the lock file beside the data file could not be opened or created, from the system's error
// number: the system's own text but for a place the user may not change.
std::string lock_file_failure_text(const std::filesystem::path& data_file, int err);

// True when SQLite's last failure on `db` came from a full disk: SQLite's own SQLITE_FULL, or a WAL
// index that could not grow (its "disk I/O error" with ENOSPC or EDQUOT).
bool failed_for_full_disk(sqlite3* db);

// A failure of SQLite on the data file's new connection, whose message is `message`.
std::string sqlite_open_failure_text(sqlite3* db, const std::filesystem::path& data_file, std::string message);
