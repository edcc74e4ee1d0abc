// How long one call of the page may run, its statements together. The SQL commands run on the
// window thread, so a statement that never ends, or a call of thousands of long ones, would freeze
// the window; past the limit the running statement is stopped and the command answers the limit's
// text instead. On a file of a million transactions the page's heaviest call took 8.6 seconds
// (deleting the category that files all of them), its heaviest of several statements 2.2 (keeping
// that deletion's undo for redo), its balance check 6.5 and its reports up to 3.4; the largest
// import_rows call the host takes runs a few seconds. The limit stands well above them.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "base/statement_deadline.h"
#include "base/statement_policy.h"
#include "commands/step_limits.h"

inline constexpr std::chrono::seconds kPageStatementLimit{60};

// How long one migration script may run, as one piece. The page's heaviest migrations rewrite
// every transaction and split of the file: on a million transactions they took 7.6 and 5.8
// seconds; a migration stopped stays stopped at every open, so the limit stands far above them.
inline constexpr std::chrono::minutes kMigrationLimit{10};

// "This query ran longer than N seconds and was stopped".
std::string statement_limit_text(std::chrono::milliseconds limit);

// A migration stopped at its limit, said as the page shows it: the file stays at `version`.
std::string migration_limit_text(std::int64_t target, std::chrono::milliseconds limit, std::int64_t version);

// A command's outcome, with the failure of a statement that the deadline stopped told in the
// limit's words, a refusal of the authorizer in the guard's and a value or pattern past the page's
// bounds in theirs (step_limits.h).
template <class T>
std::expected<T, std::string> told_within_limit(const StatementDeadline& deadline, const GuardState& guard,
                                                std::expected<T, std::string> outcome) {
  if (outcome) return outcome;
  if (deadline.stopped()) return std::unexpected(statement_limit_text(deadline.limit()));
  return std::unexpected(in_step_limit_words(in_guard_words(guard, outcome.error())));
}
