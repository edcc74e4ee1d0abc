#include "data_files/daily_backup.h"

#include "data_files/backup_family.h"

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
  auto made = make_backup(conn, folder, "sorvik-" + today + ".sqlite3", is_daily_backup_name, kDailyBackupsKept);
  if (!made) return std::unexpected(made.error());
  return {};
}
