/*
 * Bridges task threads to the GTK thread. pick_path blocks on a promise that the dialog's callback
 * fills, and exit_app quits the loop once, keeping the first code.
 */
#include "shell/shell_platform.h"

#include <future>

#include "shell/dialogs.h"
#include "shell/gtk_dispatch.h"

std::optional<std::string> ShellPlatform::pick_path(const PickPathRequest& request) {
  std::promise<std::optional<std::string>> chosen;
  auto answer = chosen.get_future();
  // The by-reference captures outlive their use because answer.get() keeps this frame waiting
  // until the dialog answers.
  dispatch([this, &request, &chosen] {
    show_file_dialog(dialog_parent_, request, [&chosen](std::optional<std::string> path) { chosen.set_value(std::move(path)); });
  });
  return answer.get();
}

void ShellPlatform::exit_app(int code) {
  dispatch([this, code] {
    if (quitting_) return;
    quitting_ = true;
    exit_code_ = code;
    gtk_main_quit();
  });
}
