/*
 * Turns an answer limit in bytes into the refusal's words, in MiB.
 */
#include "commands/answer_limit.h"

#include <fmt/format.h>

std::string answer_limit_text(std::size_t limit) {
  return fmt::format("This query's answer is larger than {:g} MiB and was not sent", static_cast<double>(limit) / (1 << 20));
}
