#include "commands/current_data_file.h"

#include "data_files/open_file_family.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"

void make_current(HostStates& states, const std::filesystem::path& path, OpenedDb opened) {
  // Dropping the old connection ends its temporary tables, and with them the undo history.
  *states.db.conn.lock() = std::move(opened.conn);
  *states.db.current_path.lock() = path;
  *states.db.lock_file.lock() = std::move(opened.lock);
  *states.fail.record.lock() = std::nullopt;
  add_recent_file(states.db.recent_json, path_text(path));
}

std::expected<void, std::string> check_outside_current_file(HostStates& states, const std::filesystem::path& target) {
  const std::filesystem::path current = *states.db.current_path.lock();
  return check_outside_open_file_family(target, current);
}
