// The command dispatcher: a fixed routing table of the 35 command names. It keeps no state.
#pragma once

#include <cstddef>
#include <string_view>

#include "commands/command.h"

enum class Runs { window, task };

struct CommandEntry {
  std::string_view name;
  Runs runs;
  CommandBody body;
  std::size_t text_limit;  // the largest call text the command takes, in bytes
};

// The table entry whose name equals `name` byte for byte, or null. Names shorter than 6 or
// longer than 19 bytes are refused before any comparison.
const CommandEntry* match_command(std::string_view name);

// Handles one message. A call whose text is over the command's limit is answered with the size
// text before anything is decoded. True when the name is a command of the table: the responder is then
// answered exactly once, before return (window commands) or later by a task. False when the
// name is not recognised; the message is released unanswered and the shell answers it.
bool dispatch_command(HostContext& ctx, InvokeMessage msg);
