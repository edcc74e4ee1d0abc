// The backups made of the current data file on the page's request: the daily copy at page
// start and the copy before every import.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <filesystem>

#include "base/connection.h"
#include "base/guarded.h"

// "sorvik-{YYYY-MM-DD-HHMMSS}-before-import.sqlite3"
bool is_pre_import_backup_name(std::string_view name);

// The daily backup of the current file, answered once made (back_up_today_and_wait); nothing is
// done for a file without a schema (user_version 0 or unreadable). Takes the connection lock.
std::expected<void, std::string> ensure_daily_backup(Guarded<Connection>& conn, const std::filesystem::path& data_file);

// The pre-import copy of the current file (the caller holds the connection lock for the whole copy
// and pruning), answering its path, or the empty text for a file
// without a schema. The newest 5 pre-import copies are kept.
std::expected<std::string, std::string> pre_import_backup(const Connection& conn,
                                                          const std::filesystem::path& data_file);
