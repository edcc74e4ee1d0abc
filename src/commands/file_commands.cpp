// The data-file commands of the File menu: the native file dialog, the switch of data file
// and the recent list.
#include <filesystem>
#include <optional>

#include "base/utf8.h"
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/current_data_file.h"
#include "commands/handed_paths.h"
#include "data_files/recent_files.h"
#include "data_files/switch_data_file.h"
#include "sql_guard/page_guard.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kDialogOpen = "A file dialog is already open; answer it first.";

// The folder of `near`, a path the host handed out (the file the recovery screen restores for):
// where the dialog opens.
std::expected<std::optional<fs::path>, std::string> dialog_folder(HostStates& states, const InvokeMessage& msg) {
  auto near = optional_arg<std::string>(msg, "near");
  if (!near) return std::unexpected(near.error());
  if (!*near) return std::nullopt;
  auto handed = handed_path_arg(states, msg, "near");
  if (!handed) return std::unexpected(handed.error());
  return fs::path(*handed).parent_path();
}

// One dialog at a time: a second, asked for before the first is answered, is refused.
class DialogTurn {
 public:
  explicit DialogTurn(FileDialogTurn& turn) : turn_(turn), taken_(!turn.open.exchange(true)) {}
  ~DialogTurn() {
    if (taken_) turn_.open = false;
  }
  DialogTurn(const DialogTurn&) = delete;
  DialogTurn& operator=(const DialogTurn&) = delete;
  bool taken() const { return taken_; }

 private:
  FileDialogTurn& turn_;
  bool taken_;
};

}  // namespace

namespace command_bodies {

// A task: the dialog runs on the window thread while this waits, holding no lock of the host.
// A save dialog's answer replaces the grant of the one file that write_text_file may write; every
// answer is a path the page may name from now on. An answer given after the page reloaded (a
// switch of data file) was for a page that is gone: it answers nothing.
CommandResult pick_path(HostContext& ctx, const InvokeMessage& msg) {
  auto mode = required_arg<std::string>(msg, "mode");
  if (!mode) return std::unexpected(mode.error());
  auto title = required_arg<std::string>(msg, "title");
  if (!title) return std::unexpected(title.error());
  auto exts = required_arg<std::vector<std::string>>(msg, "exts");
  if (!exts) return std::unexpected(exts.error());
  auto default_name = optional_arg<std::string>(msg, "defaultName");
  if (!default_name) return std::unexpected(default_name.error());
  auto folder = dialog_folder(ctx.states, msg);
  if (!folder) return std::unexpected(folder.error());
  DialogTurn turn(ctx.states.file_dialog);
  if (!turn.taken()) return std::unexpected(std::string(kDialogOpen));
  const auto page = ctx.states.file_dialog.page_loads.load();
  auto picked = ctx.platform.pick_path(PickPathRequest{*mode, *title, *exts, *default_name, *folder});
  if (ctx.states.file_dialog.page_loads.load() != page) picked = std::nullopt;
  std::optional<SaveGrant> grant;
  if (picked) grant = SaveGrant{lossy_utf8(*picked), *picked};
  if (grant) hand_out_path(ctx.states, grant->text);
  if (*mode == "save") *ctx.states.save_grant.lock() = grant;
  return json_answer(grant ? json(grant->text) : json(nullptr));
}

CommandResult recent_files(HostContext& ctx, const InvokeMessage&) {
  json existing = json::array();
  for (auto& path : read_recent_files(ctx.states.db.recent_json)) {
    std::error_code ec;
    if (fs::exists(fs::status(path, ec))) existing.push_back(std::move(path));
  }
  return json_answer(existing);
}

CommandResult db_switch(HostContext& ctx, const InvokeMessage& msg) {
  auto mode = required_arg<std::string>(msg, "mode");
  if (!mode) return std::unexpected(mode.error());
  auto path = handed_path_arg(ctx.states, msg, "path");
  if (!path) return std::unexpected(path.error());
  // Every mode but "open" makes a file at the path.
  if (*mode != "open")
    if (auto outside = check_outside_current_file(ctx.states, *path); !outside) return std::unexpected(outside.error());
  if (*mode == "saveas" && in_place_of_gone_file(ctx.states.db.conn, *path)) {
    auto saved = save_copy_in_place_of_gone_file(ctx.states, *path, install_page_guard);
    if (!saved) return std::unexpected(saved.error());
    return null_answer();
  }
  auto opened = open_switch_target(ctx.states.db.conn, *mode, *path, install_page_guard);
  if (!opened) return std::unexpected(opened.error());
  make_current(ctx.states, *path, std::move(*opened), *mode == "saveas" ? GoneBooks::copied : GoneBooks::rescue);
  return null_answer();
}

}  // namespace command_bodies
