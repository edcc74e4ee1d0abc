// What every command body sees and returns. A body gets the host context and the whole
// invoke message, decodes its own arguments with args.h, and returns its answer as JSON
// text or a plain error text.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/host_state.h"
#include "commands/invoke.h"

struct HostContext {
  Platform& platform;
  HostStates& states;
};

// A command's successful answer, already serialised ("null" for none).
struct JsonText {
  std::string text;
};

using CommandResult = std::expected<JsonText, std::string>;

inline JsonText json_answer(const nlohmann::json& value) { return JsonText{value.dump()}; }
inline JsonText null_answer() { return JsonText{"null"}; }

using CommandBody = CommandResult (*)(HostContext&, const InvokeMessage&);
