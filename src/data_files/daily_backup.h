// The daily backup: once per UTC day a complete copy of the open data file goes into the
// backups folder beside it, and the daily copies are pruned to the newest 14.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/connection.h"
#include "base/guarded.h"

// "sorvik-YYYY-MM-DD.sqlite3": exactly 25 characters, so pre-import names never pass.
bool is_daily_backup_name(std::string_view name);

// Writes "sorvik-{today}.sqlite3" into `folder` unless it exists, then prunes the daily
// copies. The caller holds the connection lock. Errors are the file system's or SQLite's text.
std::expected<void, std::string> make_daily_backup(const Connection& conn, const std::filesystem::path& folder,
                                                   const std::string& today);

// The day's backup of the open data file `data_file` (connection `conn`, whose lock the caller
// holds), made without holding up the start-up or the page. In WAL mode the copy is made on a
// thread of its own through a connection of its own, which reads the last saved state while the
// page goes on working; its failure is printed as "backup failed: {}" on standard error, while a
// backups folder that cannot be made or written is answered at once. In any
// other journal mode a reader would block the page's writes, so the copy is made at once on
// `conn` and its failure answered.
std::expected<void, std::string> back_up_today(const Connection& conn, const std::filesystem::path& data_file);

// The day's backup of the open data file `data_file`, answered once it is made: in WAL mode on
// the calling thread through a connection of its own, taken after the copies under way, while
// `conn` stays free for the page; in any other journal mode on `conn` under its lock. For a caller
// that may wait (a task), so that a failure reaches the page.
std::expected<void, std::string> back_up_today_and_wait(Guarded<Connection>& conn,
                                                        const std::filesystem::path& data_file);

// Waits for the copies of `data_file` (the path it was opened by) under way, on whatever thread:
// closing the file in the middle of one would close a descriptor of it, and with it the copy's own
// SQLite locks on it.
void finish_daily_backups_of(const std::filesystem::path& data_file);

// Waits for the copies under way. The process ends only after them: a copy cut short would leave
// its partial file in the backups folder.
void finish_daily_backups();
