// The backup commands the page calls: the daily copy at start-up and the copy before an import.
#include "data_files/current_file_backup.h"
#include "main/command_bodies.h"

CommandResult ensure_daily_backup(HostContext& ctx, const InvokeMessage&) {
  if (auto made = ensure_daily_backup(ctx.states.db); !made) return std::unexpected(made.error());
  return null_answer();
}

CommandResult pre_import_backup(HostContext& ctx, const InvokeMessage&) {
  auto made = pre_import_backup(ctx.states.db);
  if (!made) return std::unexpected(made.error());
  return json_answer(*made);
}
