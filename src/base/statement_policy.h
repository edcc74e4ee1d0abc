// Who a statement runs for, and what the page guard's authorizer sees of the statement SQLite is
// compiling.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class StatementPolicy {
  host,        // the host's own statements: everything allowed but writing meta
  page,        // the page's statements through the SQL commands
  migration,   // the page's migration scripts: schema changes allowed
  meta_write,  // meta_set and meta_del: the page's policy plus writes to meta
  // The page's ATTACH of a snapshot whose path the host has checked: the page's policy plus that
  // ATTACH. Every other page statement runs without it, so no ATTACH is ever prepared for them.
  snapshot_attach,
};

// What the authorizer reads; only changed under the connection lock.
struct GuardState {
  StatementPolicy policy = StatementPolicy::host;
  // While SQLite compiles a text on the page's behalf: that text, from the start of the statement
  // being compiled (SQLite compiles only the first statement of it). Empty otherwise.
  std::string_view compiling;
  // The names of the tables and views of the data file (main) and of the temporary schema, so that
  // neither takes a name the other holds: read when the guard is installed and when a migration
  // begins and ends, with the names created since added as SQLite compiles them.
  std::vector<std::string> file_tables;
  std::vector<std::string> temporary_tables;
  // The words of the authorizer's last refusal.
  std::string refusal;
};

// SQLite says only "not authorized" (for a function, "not authorized to use function: " and its
// name) when the authorizer refuses: the authorizer's words say why. Any other failure text comes back as it is.
inline std::string in_guard_words(const GuardState& guard, const std::string& engine_text) {
  if (engine_text.starts_with("not authorized") && !guard.refusal.empty()) return guard.refusal;
  return engine_text;
}

// Shows `text` to the authorizer of `guard` (none: nothing is shown) while the scope lives.
class CompilingScope {
 public:
  CompilingScope(GuardState* guard, std::string_view text) : guard_(guard) {
    if (guard_ != nullptr) guard_->compiling = text;
  }
  ~CompilingScope() {
    if (guard_ != nullptr) guard_->compiling = {};
  }
  CompilingScope(const CompilingScope&) = delete;
  CompilingScope& operator=(const CompilingScope&) = delete;

 private:
  GuardState* guard_;
};
