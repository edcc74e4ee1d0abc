// Opening a data file: the only way the host opens the file it works on. It locks the file
// against every other opening, opens SQLite with the host's fixed settings, removes stale undo
// triggers, checks integrity and makes the day's backup. Reading a file's header is here too.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/connection.h"
#include "data_files/data_file_paths.h"
#include "data_files/lock_file.h"

// An open data file: the connection and the held lock file. The caller owns both; dropping
// them (connection first) releases the lock.
struct OpenedDb {
  Connection conn;
  LockFile lock;
};

inline constexpr const char* kFileBusyMessage =
    "This file is already open in another Bramloft window. Close the other window, or open a different file.";

// Called on a freshly opened connection before anything else runs on it: the set-up hands the
// page guard's installer here, so that every connection the page reaches is guarded.
using ConnectionGuard = void (*)(Connection& conn);

// Locks and opens the data file at `path`, creating it when missing, and clears the leftovers of
// killed copies beside it and among its backups. Another program's database is refused before
// anything is made beside it or written to it (foreign_database.h); a file or place this process
// may not write is refused with a text that says why. The error is the text the page shows. Runs
// on the window thread and takes none of the host's locks.
std::expected<OpenedDb, std::string> open_data_file(const std::filesystem::path& path, ConnectionGuard install_guard);

// The same open for a caller that already holds the file's lock (the start-up scratch file,
// which must be locked before it is recreated).
std::expected<OpenedDb, std::string> open_locked_data_file(const std::filesystem::path& path, LockFile lock,
                                                           ConnectionGuard install_guard);

// True when the file's first 16 bytes are the SQLite header. Never call it on the file this
// process has open through SQLite: closing a second descriptor drops SQLite's own locks.
bool is_sqlite_file(const std::filesystem::path& path);

// "PRAGMA user_version" of the connection, or SQLite's message.
std::expected<std::int64_t, std::string> query_user_version(const Connection& conn);
