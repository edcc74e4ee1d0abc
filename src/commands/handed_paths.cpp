/*
 * Accepts a path argument only when its text equals, byte for byte, a path the host recorded with
 * hand_out_path, the current data file's path, the benchmark's input or an entry of the recent
 * list; any other text is refused.
 */
#include "commands/handed_paths.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/env.h"
#include "base/quoted_text.h"
#include "commands/args.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"

namespace {

// Compared as the page received each path: byte for byte, as the host wrote it.
bool handed_out(HostStates& states, const std::string& text) {
  if (states.handed_paths.lock()->contains(text)) return true;
  if (text == path_text(*states.db.current_path.lock())) return true;
  if (text == env_text("SORVIK_BENCH")) return true;
  // The recent list is read from recent_json at each check, so a file added there since needs no
  // separate recording.
  const auto recent = read_recent_files(states.db.recent_json);
  return std::ranges::find(recent, text) != recent.end();
}

}  // namespace

void hand_out_path(HostStates& states, std::string text) { states.handed_paths.lock()->insert(std::move(text)); }

std::expected<std::string, std::string> handed_path_arg(HostStates& states, const InvokeMessage& msg, const char* name) {
  auto text = required_arg<std::string>(msg, name);
  // A missing or mistyped argument is not checked here; its own error is returned unchanged.
  if (text && !handed_out(states, *text))
    return std::unexpected(fmt::format("Only a file chosen in this program's own dialogs or lists can be used, not {}",
                                       quoted_piece(*text)));
  return text;
}
