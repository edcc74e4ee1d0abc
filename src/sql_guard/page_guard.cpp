#include "sql_guard/page_guard.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "base/statement.h"
#include "sql_guard/guard_pragma.h"
#include "sql_guard/refusal_words.h"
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

// Functions one call of which may run for minutes within the page's bounds, where neither the time
// limit nor anything else can stop it: json_patch compares each key of one object with each key of
// the other (two objects of 200,000 keys took three minutes). The page calls none of them.
bool runs_unstoppably(const char* function) { return one_of(function, {"json_patch"}); }

// Writes to the schema tables themselves are refused by the defensive setting; SQLite reports
// its own bookkeeping of CREATE as writes to them, even for temporary objects. meta is written
// only by the typed commands' own statements, under every policy: a trigger that any statement
// fires (the page may have planted it) would write under that statement's permission, so a
// write made inside a trigger is refused.
bool names_file_meta(const char* table, const char* schema) { return same_name(table, "meta") && same_name(schema, "main"); }

bool write_allowed(StatementPolicy policy, const char* table, const char* schema, const char* trigger) {
  return !names_file_meta(table, schema) || (policy == StatementPolicy::meta_write && trigger == nullptr);
}

// SQLite asks for the index that keeps a table's primary key or unique constraint as the table is
// made, under a name no statement may give: meta's own key.
bool keeps_a_constraint(const char* index) { return index != nullptr && sqlite3_strnicmp(index, "sqlite_autoindex_", 17) == 0; }

bool is_write(int action) { return action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE; }

// Renamed away, meta could be written under its new name and renamed back.
bool alter_allowed(StatementPolicy policy, const char* schema, const char* table) {
  return policy == StatementPolicy::migration && !(same_name(schema, "main") && same_name(table, "meta"));
}

bool holds_name(const std::vector<std::string>& names, const char* name) {
  return std::ranges::any_of(names, [&](const std::string& n) { return same_name(name, n.c_str()); });
}

// A temporary table or view hides the data file's table of its name from every statement that
// names it without its schema, and what is written to it ends with the connection.
bool may_take_name(GuardState& state, const char* name, const char* schema) {
  const bool temporary = same_name(schema, "temp");
  if (!temporary && !same_name(schema, "main")) return true;
  if (holds_name(temporary ? state.file_tables : state.temporary_tables, name)) return false;
  auto& own = temporary ? state.temporary_tables : state.file_tables;
  if (!holds_name(own, name)) own.emplace_back(name);
  return true;
}

std::vector<std::string> table_names(sqlite3* db, const char* schema_table) {
  std::vector<std::string> names;
  auto objects = query_schema_objects(
      db, std::string("SELECT name, sql FROM ") + schema_table + " WHERE type IN ('table', 'view')");
  if (objects)
    for (auto& object : *objects) names.push_back(std::move(object.name));
  return names;
}

void read_table_names(Connection& conn) {
  GuardState& state = *conn.guard;
  const StatementPolicy previous = std::exchange(state.policy, StatementPolicy::host);
  state.file_tables = table_names(conn.get(), "main.sqlite_master");
  state.temporary_tables = table_names(conn.get(), "temp.sqlite_master");
  state.policy = previous;
}

bool pragma_may_run(const char* name, const char* value) {
  if (name == nullptr || !pragma_allowed(name)) return false;
  if (value == nullptr) return true;
  return !pragma_read_only(name) && (!same_name(name, "journal_mode") || journal_mode_allowed(value));
}

// SQLite tells the authorizer the file of an ATTACH but not its schema name: that is read from
// the statement SQLite is compiling, whose start the engine itself has chosen. The file, a bound
// parameter, is checked by the command before it grants the snapshot_attach policy.
bool page_may(GuardState& state, int action, const char* arg1, const char* arg2, const char* schema,
              const char* trigger) {
  const StatementPolicy policy = state.policy;
  if (schema != nullptr && !one_of(schema, {"main", "temp", "qm"})) return false;
  switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
      return policy == StatementPolicy::migration && may_take_name(state, arg1, schema);
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
      return may_take_name(state, arg1, "temp");
    case SQLITE_ALTER_TABLE:
      return alter_allowed(policy, arg1, arg2);
    case SQLITE_CREATE_TEMP_TRIGGER:
      return !same_name(arg2, "meta");
    case SQLITE_CREATE_TRIGGER:
      return policy == StatementPolicy::migration && !same_name(arg2, "meta");
    case SQLITE_CREATE_INDEX:
      return policy == StatementPolicy::migration && (!names_file_meta(arg2, schema) || keeps_a_constraint(arg1));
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
      return !outside_data_model(arg2) && !runs_unstoppably(arg2);
    case SQLITE_ATTACH:
      return policy == StatementPolicy::snapshot_attach && first_statement_attaches_qm(state.compiling);
    case SQLITE_DETACH:
      return same_name(arg1, "qm");
    default:
      return true;
  }
}

// The host's own statements may do anything but write meta.
bool host_may(int action, const char* table, const char* schema, const char* trigger) {
  return !is_write(action) || write_allowed(StatementPolicy::host, table, schema, trigger);
}

int authorize(void* data, int action, const char* arg1, const char* arg2, const char* schema, const char* trigger) {
  auto& state = *static_cast<GuardState*>(data);
  const bool allowed = state.policy == StatementPolicy::host ? host_may(action, arg1, schema, trigger)
                                                             : page_may(state, action, arg1, arg2, schema, trigger);
  if (allowed) return SQLITE_OK;
  state.refusal = refusal_words(action, arg1, arg2, schema);
  return SQLITE_DENY;
}

}  // namespace

void install_page_guard(Connection& conn) {
  sqlite3* db = conn.get();
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Debian's SQLite enables the two-argument fts3_tokenizer(), which takes a raw pointer.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(db, authorize, conn.guard.get());
  read_table_names(conn);
}

// Only migrations change the data file's tables; the temporary names are read afresh as one begins.
PolicyScope::PolicyScope(Connection& conn, StatementPolicy policy) : conn_(conn), previous_(conn.guard->policy) {
  if (policy == StatementPolicy::migration && previous_ != policy) read_table_names(conn_);
  conn_.guard->policy = policy;
}

PolicyScope::~PolicyScope() {
  const bool migrated = conn_.guard->policy == StatementPolicy::migration && previous_ != StatementPolicy::migration;
  conn_.guard->policy = previous_;
  if (migrated) read_table_names(conn_);
}
