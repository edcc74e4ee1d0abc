// The Quicken for Mac snapshot commands: qm_snapshot makes the private copy of a store that the
// page attaches as qm, discard_temp deletes it again. Neither takes a lock of the database state.
#include <filesystem>

#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/handed_paths.h"
#include "commands/step_limits.h"
#include "data_files/quicken_snapshot.h"

namespace command_bodies {

CommandResult qm_snapshot(HostContext& ctx, const InvokeMessage& msg) {
  auto path = handed_path_arg(ctx.states, msg, "path");
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  const auto temp_folder = std::filesystem::temp_directory_path(ec);
  if (ec) return std::unexpected(ec.message());
  auto snapshot = snapshot_quicken_store(*path, temp_folder, kPageValueLimit);
  if (!snapshot) return std::unexpected(snapshot.error());
  return json_answer(ctx.states.snapshots.lock()->issue(std::move(*snapshot)));
}

// Deletes only a snapshot this host issued: any other path is answered null and left alone.
CommandResult discard_temp(HostContext& ctx, const InvokeMessage& msg) {
  auto path = required_arg<std::string>(msg, "path");
  if (!path) return std::unexpected(path.error());
  ctx.states.snapshots.lock()->discard(*path);
  return null_answer();
}

}  // namespace command_bodies
