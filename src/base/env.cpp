/*
 * Copies getenv's answer into a string, then drops it unless it is valid UTF-8.
 */
#include "base/env.h"

#include <cstdlib>

#include "base/utf8.h"

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}
