// Reading the text of one call from the page (the JSON object {cmd, args}, or a test tool's line
// around them) before anything else looks at it. Whatever the page sends is bounded here: the
// text's size before it is parsed, and its nesting while it is parsed, so that no later step
// (copying, binding or writing the arguments, all recursive) meets a value deeper than any
// command needs. Each command's own, smaller size limit is the dispatcher's (dispatch.h).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The largest call text of any command: a save of a large export, a large batch of statements.
inline constexpr std::size_t kCallTextLimit = std::size_t{64} << 20;

// Levels of arrays and objects a call may hold, the call object itself counted: the deepest
// call of the page (a parameter list inside a statement inside db_batch's list) takes 5.
inline constexpr int kCallDepthLimit = 16;

// The call as a JSON object. Failures: the size text for a text over `limit` (not parsed at all;
// the program's limit is kCallTextLimit, a test tool's may be smaller), the argument error naming
// the first argument nested deeper than kCallDepthLimit (nothing that deep is ever built),
// "malformed command call" for anything not a JSON object.
std::expected<nlohmann::json, std::string> read_call_text(std::string_view text, std::size_t limit = kCallTextLimit);
