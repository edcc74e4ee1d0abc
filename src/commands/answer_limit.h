// How large an answer of the page's queries may be. An answer is built whole in the host's memory
// before it is handed to the window, so an unbounded one (a query of one value of a gigabyte) could
// end the host; past the limit the query is refused in words before its answer is built whole.
// The limit is the largest call's: the page's own answers (a register page, a part of the undo
// log) stay far below it.
#pragma once

#include <cstddef>
#include <string>

#include "commands/call_text.h"

inline constexpr std::size_t kAnswerLimit = kCallTextLimit;

// "This query's answer is larger than 64 MiB and was not sent".
std::string answer_limit_text(std::size_t limit);
