#include "commands/statement_limit.h"

#include <fmt/format.h>

std::string statement_limit_text(std::chrono::milliseconds limit) {
  return fmt::format("This query ran longer than {:g} seconds and was stopped",
                     std::chrono::duration<double>(limit).count());
}
