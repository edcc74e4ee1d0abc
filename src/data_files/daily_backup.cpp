#include "data_files/daily_backup.h"

#include "data_files/backup_pruning.h"
#include "data_files/vacuum_into.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDailyNameLength = 25;
constexpr std::size_t kDailyBackupsKept = 14;

}  // namespace

bool is_daily_backup_name(std::string_view name) {
  return character_count(name) == kDailyNameLength && name.starts_with("sorvik-") && name.ends_with(".sqlite3");
}

std::expected<void, std::string> make_daily_backup(const Connection& conn, const fs::path& folder,
                                                   const std::string& today) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  const fs::path target = folder / ("sorvik-" + today + ".sqlite3");
  if (!fs::exists(fs::symlink_status(target, ec))) {
    auto copied = vacuum_into(conn, target);
    if (!copied) return std::unexpected(copied.error());
  }
  return prune_backups(folder, is_daily_backup_name, kDailyBackupsKept);
}
