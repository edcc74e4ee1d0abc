#include "commands/call_text.h"

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "commands/args.h"

using nlohmann::json;

namespace {

// Depths as the parser counts them: the call object opens at 0, its members sit at 1, the
// arguments' members at 2.
constexpr int kArgumentDepth = 2;

struct Nesting {
  std::string argument;  // the argument being read
  std::string too_deep;  // the first argument that nests too deep
  bool refused = false;
};

}  // namespace

std::expected<json, std::string> read_call_text(std::string_view text, std::size_t limit) {
  if (text.size() > limit)
    return std::unexpected(fmt::format("command call refused: {} bytes, over the limit of {} bytes", text.size(), limit));
  Nesting nesting;
  // Refusing a container drops it, and everything inside it, unbuilt; the parser itself keeps
  // its own stack and never recurses.
  auto watch = [&nesting](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == kArgumentDepth && parsed.is_string())
      nesting.argument = parsed.get<std::string>();
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || depth < kCallDepthLimit) return true;
    if (!nesting.refused) nesting.too_deep = nesting.argument;
    nesting.refused = true;
    return false;
  };
  json call = json::parse(text.begin(), text.end(), watch, false);
  if (!call.is_object()) return std::unexpected(std::string("malformed command call"));
  if (nesting.refused) {
    auto cmd = call.find("cmd");
    const std::string command = cmd != call.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
    return std::unexpected(argument_error(quoted_piece(nesting.too_deep), quoted_piece(command),
                                          fmt::format("nested deeper than {} levels", kCallDepthLimit)));
  }
  return call;
}
