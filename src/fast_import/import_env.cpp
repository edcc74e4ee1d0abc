/*
 * Reads unsigned decimal settings from the environment: env_number fetches the variable's text
 * through env_text, and parse_env_number takes it only when every character after one optional
 * plus sign is a digit.
 */
#include "fast_import/import_env.h"

#include <charconv>

#include "base/env.h"

std::optional<std::uint64_t> parse_env_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "12abc" fails here, and so does a value above 2^64-1.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> env_number(const char* name) {
  auto text = env_text(name);
  if (!text) return std::nullopt;
  return parse_env_number(*text);
}
