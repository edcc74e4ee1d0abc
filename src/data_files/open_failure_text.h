// What the user is told when a data file cannot be opened: what happened and what to do, in words,
// where the system or SQLite would say only "Permission denied" or "disk I/O error".
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include <sqlite3.h>

// What every road says of a file that is not a data file (no SQLite header: a text file, or a file
// whose first page is gone).
inline constexpr const char* kNotADataFile = "That is not a Bramloft data file.";

inline constexpr const char* kFullDiskAtOpen =
    "The disk this data file is on is full, so it cannot be opened. Free some space on that disk, then open the "
    "file again.";

// Why the lock file beside the data file could not be opened or created, from the system's error
// number: the system's own text but for a place the user may not change.
std::string lock_file_failure_text(const std::filesystem::path& data_file, int err);

// The refusal of a path that names something other than a regular file (a folder, a FIFO, a
// device, a socket), which is never opened.
std::string not_a_file_text(const std::filesystem::path& path, std::filesystem::file_type type);

// Refuses, as a damaged data file to be restored from its backups, a database whose header holds
// a write version, schema format or text encoding that no data file has; SQLite would take such a
// file for a read-only one, fail each statement, or read its schema as garbage. A file without the
// SQLite header passes: the open then says it is not a data file. Reads through the connection's
// own open file, without a lock.
std::expected<void, std::string> check_header(sqlite3* db);

// True when SQLite's last failure on `db` came from a full disk: SQLite's own SQLITE_FULL, or a WAL
// index that could not grow (its "disk I/O error" with ENOSPC or EDQUOT).
bool failed_for_full_disk(sqlite3* db);

// A failure of SQLite on the data file's new connection, whose message is `message`. A file SQLite
// does not take for a database is not a data file when it lacks the SQLite header, and a damaged one
// (to be restored from its backups) when it has it.
std::string sqlite_open_failure_text(sqlite3* db, const std::filesystem::path& data_file, std::string message);
