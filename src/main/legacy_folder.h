// Taking over the data folder of an older application identifier, once, at a start that
// finds the current folder without data.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

// True when the folder holds "sorvik.sqlite3" or "recent.json" as files, or any entry at all;
// false for a missing or unreadable folder.
bool folder_has_data(const std::filesystem::path& folder);

// Moves the entries of the sibling folder `legacy_name` into `current` (copying what cannot
// be moved, leaving names already present) and answers the folder to use for this run:
// `current`, or the legacy folder itself when the take-over failed part-way.
std::filesystem::path migrate_legacy_folder(const std::filesystem::path& current, const std::string& legacy_name);

// Copies the tree `from` into `to` (created with its parents); the first failure ends the copy.
std::expected<void, std::error_code> copy_dir_all(const std::filesystem::path& from, const std::filesystem::path& to);
