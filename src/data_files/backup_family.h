// A family of backups in a backups folder: copies whose names pass one filter, written one
// name at a time and pruned by count. Names outside the family are never touched.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/connection.h"

using BackupNameFilter = bool (*)(std::string_view name);

// Writes the open database as `name` into `folder` (created with its parents) unless that
// name exists, then prunes the family to `keep`. The caller holds the connection lock.
// Answers the backup's path; errors name the backup (backup_not_made_text; no pruning then).
std::expected<std::filesystem::path, std::string> make_backup(const Connection& conn,
                                                              const std::filesystem::path& folder,
                                                              const std::string& name, BackupNameFilter filter,
                                                              std::size_t keep);

// Why the backup `name` could not be made, naming it: the causes alone ("the path of its folder is
// too long") would not say which backup they are about.
std::string backup_not_made_text(std::string_view name, const std::string& trouble);

// Deletes the oldest files whose names pass `filter` until `keep` remain. Names sort by date
// within a family, so byte order is age order. Only untouched copies count and go
// (untouched_backup.h): a file in use stays. A file that cannot be deleted is passed over; a
// folder that cannot be listed is the file system's error text.
std::expected<void, std::string> prune_backups(const std::filesystem::path& folder, BackupNameFilter filter,
                                               std::size_t keep);

// Length in characters of UTF-8 text (the name filters count characters, not bytes).
std::size_t character_count(std::string_view text);
