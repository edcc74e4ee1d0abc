#include "sql_guard/page_guard.h"

#include <algorithm>
#include <initializer_list>

#include "sql_guard/guard_pragma.h"
#include "sql_guard/statement_guard.h"

namespace {

bool same_name(const char* a, const char* b) { return a != nullptr && sqlite3_stricmp(a, b) == 0; }

bool one_of(const char* name, std::initializer_list<const char*> names) {
  return std::ranges::any_of(names, [&](const char* n) { return same_name(name, n); });
}

// Functions that reach the file system, load code or plant pointers.
bool outside_data_model(const char* function) {
  return one_of(function, {"load_extension", "fts3_tokenizer", "readfile", "writefile", "edit"});
}

// Writes to the schema tables themselves are refused by the defensive setting; SQLite reports
// its own bookkeeping of CREATE as writes to them, even for temporary objects. meta is written
// only by the typed commands' own statements: a trigger they fire (which the page may have
// planted) would write under their permission, so a write made inside a trigger is refused.
bool write_allowed(StatementPolicy policy, const char* table, const char* schema, const char* trigger) {
  if (same_name(table, "meta") && same_name(schema, "main"))
    return policy == StatementPolicy::meta_write && trigger == nullptr;
  return true;
}

bool pragma_may_run(const char* name, const char* value) {
  if (name == nullptr || !pragma_allowed(name)) return false;
  return !same_name(name, "journal_mode") || value == nullptr || journal_mode_allowed(value);
}

// SQLite tells the authorizer the file of an ATTACH but not its schema name: that is read from
// the statement SQLite is compiling, whose start the engine itself has chosen. The file, a bound
// parameter, is checked by the command before it grants the snapshot_attach policy.
bool page_may(const GuardState& state, int action, const char* arg1, const char* arg2, const char* schema,
              const char* trigger) {
  const StatementPolicy policy = state.policy;
  if (schema != nullptr && !one_of(schema, {"main", "temp", "qm"})) return false;
  switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_REINDEX:  // CREATE INDEX asks for it too
      return policy == StatementPolicy::migration;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ANALYZE:
      return false;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return write_allowed(policy, arg1, schema, trigger);
    case SQLITE_PRAGMA:
      return pragma_may_run(arg1, arg2);
    case SQLITE_FUNCTION:
      return !outside_data_model(arg2);
    case SQLITE_ATTACH:
      return policy == StatementPolicy::snapshot_attach && first_statement_attaches_qm(state.compiling);
    case SQLITE_DETACH:
      return same_name(arg1, "qm");
    default:
      return true;
  }
}

int authorize(void* data, int action, const char* arg1, const char* arg2, const char* schema, const char* trigger) {
  const auto& state = *static_cast<const GuardState*>(data);
  if (state.policy == StatementPolicy::host) return SQLITE_OK;
  return page_may(state, action, arg1, arg2, schema, trigger) ? SQLITE_OK : SQLITE_DENY;
}

}  // namespace

void install_page_guard(Connection& conn) {
  sqlite3* db = conn.get();
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Debian's SQLite enables the two-argument fts3_tokenizer(), which takes a raw pointer.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(db, authorize, conn.guard.get());
}

PolicyScope::PolicyScope(Connection& conn, StatementPolicy policy) : state_(*conn.guard), previous_(state_.policy) {
  state_.policy = policy;
}

PolicyScope::~PolicyScope() { state_.policy = previous_; }
