// Files that live beside a data file and share its name: the lock file and the backups
// folder. Both replace the data file's extension, so Finances.sorvik and Finances.sqlite3
// share one lock file and one backups folder.
#pragma once

#include <filesystem>
#include <string_view>

// The data file's path with its extension replaced by "lock" (added when it has none).
std::filesystem::path lock_path(const std::filesystem::path& data_file);

// The data file's path with its extension replaced by "backups" (added when it has none).
std::filesystem::path backups_folder(const std::filesystem::path& data_file);

// A file SQLite keeps beside the data file under `suffix` ("-wal", "-shm", "-journal"). SQLite names
// it after the data file's real path: through a link, it lies beside the file the link reaches.
std::filesystem::path sqlite_companion(const std::filesystem::path& data_file, std::string_view suffix);

// Whether anything, a dangling link included, is at the path.
bool anything_at(const std::filesystem::path& path);
