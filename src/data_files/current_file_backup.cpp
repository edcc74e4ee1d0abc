/*
 * Makes the daily and pre-import backups of the open data file, and skips both for a file whose
 * user_version is 0 or cannot be read. Daily copies go through back_up_today_and_wait. Pre-import
 * copies are named with a UTC stamp and pruned to the newest five matching names.
 */
#include "data_files/current_file_backup.h"

#include "base/utc_date.h"
#include "data_files/backup_family.h"
#include "data_files/daily_backup.h"
#include "data_files/open_data_file.h"
#include "data_files/path_text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPreImportBackupsKept = 5;

// Before its migrations run, a file has nothing worth copying.
bool has_schema(const Connection& conn) {
  auto version = query_user_version(conn);
  // A version that cannot be read counts as no schema.
  return version && *version != 0;
}

}  // namespace

bool is_pre_import_backup_name(std::string_view name) {
  return name.starts_with("sorvik-") && name.ends_with("-before-import.sqlite3");
}

std::expected<void, std::string> ensure_daily_backup(Guarded<Connection>& conn, const fs::path& data_file) {
  // The lock lives only for this check and is released before the copy, which takes it again as it
  // needs.
  if (!has_schema(*conn.lock())) return {};
  return back_up_today_and_wait(conn, data_file);
}

std::expected<std::string, std::string> pre_import_backup(const Connection& conn, const fs::path& data_file) {
  // Success with the empty text means nothing was copied, which is kept apart from an error.
  if (!has_schema(conn)) return std::string();
  auto made = make_backup(conn, backups_folder(data_file), "sorvik-" + utc_date_time_stamp() + "-before-import.sqlite3",
                          is_pre_import_backup_name, kPreImportBackupsKept);
  if (!made) return std::unexpected(made.error());
  return path_text(*made);
}
