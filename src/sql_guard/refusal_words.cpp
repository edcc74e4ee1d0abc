/*
 * Turns a refusal from the guard's SQLite authorizer (an action code plus the arguments SQLite
 * passes the authorizer) into the text the page sees. Each name from the statement goes through
 * quoted_piece, with null read as empty, and lands in "SQL rejected: the page may not …". Refusals
 * that concern meta reuse the statement guard's own rejection texts, matching meta without regard
 * to case through sqlite3_stricmp.
 */
#include "sql_guard/refusal_words.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "sql_guard/statement_guard.h"

namespace {

// A name from the page's statement, bounded and without control characters.
std::string name(const char* text) { return quoted_piece(text != nullptr ? text : ""); }

// Every refusal built here, apart from the meta, ATTACH and DETACH texts, starts from this prefix.
std::string may_not(std::string_view what) { return fmt::format("SQL rejected: the page may not {}", what); }

std::string create(std::string_view kind, const char* object) {
  return may_not(fmt::format("create {} named {}", kind, name(object)));
}

std::string drop(std::string_view kind, const char* object) {
  return may_not(fmt::format("drop the {} {}", kind, name(object)));
}

}  // namespace

// SQLite's argument meaning depends on the action: for index and trigger creation arg1 is the new
// object and arg2 its table; for reads arg1 is the table.
std::string refusal_words(int action, const char* arg1, const char* arg2, const char* schema) {
  switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
      return create("a table", arg1);
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
      return create("a view", arg1);
    case SQLITE_CREATE_VTABLE:
      return create("a virtual table", arg1);
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
      // arg2 is the table the index is on, so an index on meta gets the same words as the text
      // guard gives it.
      if (arg2 != nullptr && sqlite3_stricmp(arg2, "meta") == 0) return std::string(kMetaDependentRejection);
      return create("an index", arg1);
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
      if (arg2 != nullptr && sqlite3_stricmp(arg2, "meta") == 0) return std::string(kMetaTriggerRejection);
      return may_not(fmt::format("create a trigger named {} on {}", name(arg1), name(arg2)));
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
      return drop("table", arg1);
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
      return drop("view", arg1);
    case SQLITE_DROP_VTABLE:
      return drop("virtual table", arg1);
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
      return drop("index", arg1);
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
      return drop("trigger", arg1);
    case SQLITE_ALTER_TABLE:
      // For SQLITE_ALTER_TABLE SQLite passes the schema in arg1 and the table in arg2.
      return may_not(fmt::format("alter the table {}", name(arg2)));
    case SQLITE_REINDEX:
      return may_not(fmt::format("rebuild the index {}", name(arg1)));
    case SQLITE_ANALYZE:
      return may_not("analyze the tables");
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      if (arg1 != nullptr && sqlite3_stricmp(arg1, "meta") == 0) return std::string(kMetaRejection);
      return may_not(fmt::format("change {}", name(arg1)));
    case SQLITE_READ:
      return may_not(fmt::format("read {}.{}", name(schema), name(arg1)));
    case SQLITE_PRAGMA:
      if (arg2 != nullptr) return may_not(fmt::format("set {} to {}", name(arg1), name(arg2)));
      return may_not(fmt::format("run PRAGMA {}", name(arg1)));
    case SQLITE_FUNCTION:
      // For SQLITE_FUNCTION SQLite passes null in arg1 and the function's name in arg2.
      return may_not(fmt::format("call {}()", name(arg2)));
    case SQLITE_ATTACH:
      return std::string(kOnlyIssuedSnapshot);
    case SQLITE_DETACH:
      return "SQL rejected: only DETACH qm is allowed";
    default:
      // Any action without its own words above, such as a transaction or savepoint step.
      return may_not("run this statement");
  }
}
