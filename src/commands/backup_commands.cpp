// The backup commands the page calls: the daily copy at start-up, the copy before an import,
// and the listing and restore of backups on the recovery screen.
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/current_data_file.h"
#include "commands/handed_paths.h"
#include "commands/import_being_written.h"
#include "data_files/backup_list.h"
#include "data_files/current_file_backup.h"
#include "data_files/restore_backup.h"
#include "sql_guard/page_guard.h"

namespace command_bodies {

// A task: it answers once the day's copy is made, or with why it could not be.
CommandResult ensure_daily_backup(HostContext& ctx, const InvokeMessage&) {
  const auto path = *ctx.states.db.current_path.lock();
  if (auto made = ::ensure_daily_backup(ctx.states.db.conn, path); !made) return std::unexpected(made.error());
  return null_answer();
}

// Made when Import is pressed: from then on the import is being written. One whose backup failed
// waits for the person's word, and is being written only once its rows are.
CommandResult pre_import_backup(HostContext& ctx, const InvokeMessage&) {
  const auto path = *ctx.states.db.current_path.lock();
  const std::string not_made = import_not_made_text(ctx.states);
  auto made = ::pre_import_backup(*ctx.states.db.conn.lock(), path);
  if (!made) return std::unexpected(made.error());
  import_pressed(ctx.states, not_made);
  return json_answer(*made);
}

CommandResult list_backups(HostContext& ctx, const InvokeMessage& msg) {
  auto db_path = handed_path_arg(ctx.states, msg, "dbPath");
  if (!db_path) return std::unexpected(db_path.error());
  auto entries = ::list_backups(*db_path);
  if (!entries) return std::unexpected(entries.error());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& e : *entries) {
    hand_out_path(ctx.states, e.path);
    list.push_back({{"path", e.path}, {"name", e.name}, {"date", e.date}, {"size", e.size}, {"integrity", e.integrity}});
  }
  return JsonText{list.dump()};
}

CommandResult restore_backup(HostContext& ctx, const InvokeMessage& msg) {
  auto backup_path = handed_path_arg(ctx.states, msg, "backupPath");
  if (!backup_path) return std::unexpected(backup_path.error());
  auto new_path = handed_path_arg(ctx.states, msg, "newPath");
  if (!new_path) return std::unexpected(new_path.error());
  if (auto outside = check_outside_current_file(ctx.states, *new_path); !outside)
    return std::unexpected(outside.error());
  auto restored = ::restore_backup(ctx.states.db.conn, *backup_path, *new_path, install_page_guard);
  if (!restored) return std::unexpected(restored.error());
  make_current(ctx.states, *new_path, std::move(*restored));
  return null_answer();
}

}  // namespace command_bodies
