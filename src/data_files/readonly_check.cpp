#include "data_files/readonly_check.h"

#include "base/connection.h"
#include "data_files/quick_check.h"

std::expected<std::optional<std::string>, std::string> readonly_quick_check(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Wrapped before rc is checked, so a handle that a failed open still allocated is closed too.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return std::unexpected(std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  return quick_check_first_row(db.get());
}
