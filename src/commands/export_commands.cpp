// Writing an exported text to the file the user chose in the save dialog, and to no other: the
// path must be the one the dialog last returned to this page, and it serves one write. The dialog
// lets the user choose the open data file or its lock too (GTK only asks "replace?"): those are
// refused.
#include "base/replace_file.h"
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/current_data_file.h"

namespace command_bodies {

CommandResult write_text_file(HostContext& ctx, const InvokeMessage& msg) {
  auto path = required_arg<std::string>(msg, "path");
  if (!path) return std::unexpected(path.error());
  auto contents = required_arg<std::string>(msg, "contents");
  if (!contents) return std::unexpected(contents.error());
  auto grant = std::exchange(*ctx.states.save_grant.lock(), std::nullopt);
  if (!grant || grant->text != *path) return std::unexpected(std::string("Exports are written only to the file chosen in the save dialog"));
  if (auto outside = check_outside_current_file(ctx.states, grant->path); !outside)
    return std::unexpected(outside.error());
  if (auto written = replace_file(grant->path, *contents); !written) return std::unexpected(written.error());
  return null_answer();
}

}  // namespace command_bodies
