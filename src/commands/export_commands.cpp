// Writing an exported text to the file the user chose in the save dialog, and to no other: the
// path must be the one the dialog last returned to this page, and it serves one write. The dialog
// lets the user choose the open data file or its lock too (GTK only asks "replace?"): those are
// refused.
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "base/replace_file.h"
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/current_data_file.h"

namespace {

std::string write_trouble(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "the folder it was to go in is not there any more";
    case EACCES:
    case EPERM:
      return "you do not have permission to write in its folder";
    case EROFS:
      return "the disk is read-only";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "there is no room for it there";
    case ENAMETOOLONG:
      return "its name or its folder's path is too long";
    default:
      return std::strerror(err);
  }
}

// A failed export in words: the system's own say only "No such file or directory (os error 2)".
std::string not_written_text(const std::filesystem::path& path, int err) {
  if (err == kNotRegularFile) return fmt::format("{} is not a regular file", escape_controls(path.native()));
  return fmt::format("{} could not be written: {}. Choose another place, then export again.",
                     escape_controls(path.filename().native()), write_trouble(err));
}

}  // namespace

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
  if (auto written = replace_file(grant->path, *contents); !written)
    return std::unexpected(not_written_text(grant->path, written.error()));
  return null_answer();
}

}  // namespace command_bodies
