#include "sql_guard/guard_pragma.h"

#include "base/ascii_case.h"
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

// The PRAGMAs the page may read but never set. The busy timeout is the host's bound on a wait for
// another program: a longer one would hold a save as long as that program holds the file, and SQLite
// counts its waits by what it asked to sleep, not by the clock, so past the host's bound on sleeping
// it would try again and again without a pause.
constexpr std::string_view kReadOnly[] = {"BUSY_TIMEOUT"};

}  // namespace

bool pragma_allowed(std::string_view name) { return contains_upper(kAllowed, name); }

bool journal_mode_allowed(std::string_view value) { return contains_upper(kJournalModes, value); }

bool pragma_read_only(std::string_view name) { return contains_upper(kReadOnly, name); }

Verdict guard_pragma(std::string_view canonical) {
  const auto s = without_schema(canonical);
  if (std::ranges::any_of(kDangerous, [&](std::string_view d) { return s.find(d) != std::string::npos; }))
    return std::unexpected(std::string("SQL rejected: dangerous PRAGMA"));
  const auto named = s.starts_with(kPrefix) ? std::ranges::find_if(kAllowed, [&](std::string_view name) {
                                                 return std::string_view(s).substr(kPrefix.size()).starts_with(name);
                                               })
                                             : std::end(kAllowed);
  if (named == std::end(kAllowed))
    return std::unexpected(fmt::format("SQL rejected: PRAGMA not on allowlist ({})", quoted_piece(s)));
  const bool query = s.find('=') == std::string::npos && s.find('(') == std::string::npos;
  if (query) return {};
  if (pragma_read_only(*named))
    return std::unexpected(fmt::format("SQL rejected: the page may not set {}", ascii_lower(*named)));
  if (*named == "JOURNAL_MODE" && !journal_mode_allowed(pragma_value(s)))
    return std::unexpected(std::string("SQL rejected: journal_mode value not allowed"));
  return {};
}
