// The daily backup: once per UTC day a complete copy of the open data file goes into the
// backups folder beside it, and the daily copies are pruned to the newest 14.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/connection.h"

// "sorvik-YYYY-MM-DD.sqlite3": exactly 25 characters, so pre-import names never pass.
bool is_daily_backup_name(std::string_view name);

// Writes "sorvik-{today}.sqlite3" into `folder` unless it exists, then prunes the daily
// copies. The caller holds the connection lock. Errors are the file system's or SQLite's text.
std::expected<void, std::string> make_daily_backup(const Connection& conn, const std::filesystem::path& folder,
                                                   const std::string& today);
