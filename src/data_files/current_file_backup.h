// The backups made of the current data file on the page's request: the daily copy at page
// start and the copy before every import. The caller holds the connection lock for the whole
// copy and pruning.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <filesystem>

#include "base/connection.h"

// "sorvik-{YYYY-MM-DD-HHMMSS}-before-import.sqlite3"
bool is_pre_import_backup_name(std::string_view name);

// The daily backup of the current file (back_up_today: in WAL mode nobody waits for it);
// nothing is done for a file without a schema (user_version 0 or unreadable).
std::expected<void, std::string> ensure_daily_backup(const Connection& conn, const std::filesystem::path& data_file);

// The pre-import copy of the current file, answering its path, or the empty text for a file
// without a schema. The newest 5 pre-import copies are kept.
std::expected<std::string, std::string> pre_import_backup(const Connection& conn,
                                                          const std::filesystem::path& data_file);
