// Pruning a backups folder by count, one family of names at a time; names outside the
// family are never touched.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

using BackupNameFilter = bool (*)(std::string_view name);

// Deletes the oldest files whose names pass `filter` until `keep` remain. Names sort by date
// within a family, so byte order is age order. A file that cannot be deleted is passed over;
// a folder that cannot be listed is the file system's error text.
std::expected<void, std::string> prune_backups(const std::filesystem::path& folder, BackupNameFilter filter,
                                               std::size_t keep);

// Length in characters of UTF-8 text (the name filters count characters, not bytes).
std::size_t character_count(std::string_view text);
