#include "sql_guard/guard_pragma.h"

#include "base/quoted_text.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

constexpr std::string_view kPrefix = "PRAGMA ";

constexpr std::string_view kAllowed[] = {"FOREIGN_KEYS",       "USER_VERSION",  "TABLE_INFO",
                                         "RECURSIVE_TRIGGERS", "DEFER_FOREIGN_KEYS", "BUSY_TIMEOUT",
                                         "JOURNAL_MODE",       "INTEGRITY_CHECK",    "QUICK_CHECK"};

// The data file stays in the WAL mode it was opened in: with the journal in memory or off, a
// crash in the middle of a write damages the file, and the host's own roads (backups, imports,
// the files it keeps beside the data file) count on WAL. The page never changes the mode.
constexpr std::string_view kJournalModes[] = {"WAL"};

// The function-call spelling turns journaling off just as the "=" spelling does.
constexpr std::string_view kDangerous[] = {
    "PRAGMA JOURNAL_MODE=OFF", "PRAGMA JOURNAL_MODE = OFF", "PRAGMA JOURNAL_MODE(OFF)", "PRAGMA JOURNAL_MODE (OFF)",
    "PRAGMA WRITABLE_SCHEMA",  "PRAGMA LOAD_EXTENSION",     "PRAGMA KEY",               "PRAGMA REKEY"};

template <std::size_t N>
bool contains_upper(const std::string_view (&list)[N], std::string_view value) {
  const auto upper = ascii_upper(value);
  return std::ranges::find(list, upper) != std::end(list);
}

// Without its schema name: PRAGMA MAIN.USER_VERSION is judged as PRAGMA USER_VERSION.
std::string without_schema(std::string_view s) {
  if (!s.starts_with(kPrefix)) return std::string(s);
  auto rest = s.substr(kPrefix.size());
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos || !std::all_of(rest.begin(), rest.begin() + dot, is_identifier_char))
    return std::string(s);
  return fmt::format("{}{}", kPrefix, rest.substr(dot + 1));
}

// The value given to the PRAGMA, in either spelling; empty for a query.
std::string_view pragma_value(std::string_view s) {
  if (auto eq = s.find('='); eq != std::string_view::npos) return trim_white_space(s.substr(eq + 1));
  auto open = s.find('(');
  if (open == std::string_view::npos) return {};
  auto inner = s.substr(open + 1);
  if (auto close = inner.rfind(')'); close != std::string_view::npos) inner = inner.substr(0, close);
  return trim_white_space(inner);
}

}  // namespace

bool pragma_allowed(std::string_view name) { return contains_upper(kAllowed, name); }

bool journal_mode_allowed(std::string_view value) { return contains_upper(kJournalModes, value); }

Verdict guard_pragma(std::string_view canonical) {
  const auto s = without_schema(canonical);
  if (std::ranges::any_of(kDangerous, [&](std::string_view d) { return s.find(d) != std::string::npos; }))
    return std::unexpected(std::string("SQL rejected: dangerous PRAGMA"));
  const bool listed = s.starts_with(kPrefix) && std::ranges::any_of(kAllowed, [&](std::string_view name) {
                        return std::string_view(s).substr(kPrefix.size()).starts_with(name);
                      });
  if (!listed) return std::unexpected(fmt::format("SQL rejected: PRAGMA not on allowlist ({})", quoted_piece(s)));
  if (s.starts_with("PRAGMA JOURNAL_MODE")) {
    const auto value = pragma_value(s);
    const bool query = s.find('=') == std::string::npos && s.find('(') == std::string::npos;
    if (!query && !journal_mode_allowed(value))
      return std::unexpected(std::string("SQL rejected: journal_mode value not allowed"));
  }
  return {};
}
