// Files that live beside a data file and share its name: the lock file and the backups
// folder. Both replace the data file's extension, so Finances.sorvik and Finances.sqlite3
// share one lock file and one backups folder.
#pragma once

#include <filesystem>

// The data file's path with its extension replaced by "lock" (added when it has none).
std::filesystem::path lock_path(const std::filesystem::path& data_file);

// The data file's path with its extension replaced by "backups" (added when it has none).
std::filesystem::path backups_folder(const std::filesystem::path& data_file);
