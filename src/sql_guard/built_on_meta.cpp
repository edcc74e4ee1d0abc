/*
 * Lists the schema objects that depend on meta and compares two such lists. built_on_meta gathers
 * meta's indexes, its triggers and the tables whose foreign keys name it in one union query. It
 * then adds each view whose compiled plan opens a root page of meta or of its indexes.
 * nothing_new_on_meta refuses any entry missing from the earlier list.
 */
#include "sql_guard/built_on_meta.h"

#include <algorithm>

#include "base/sql_quote.h"
#include "base/statement.h"
#include "sql_guard/page_guard.h"

namespace {

// origin 'c' keeps only indexes made by CREATE INDEX, leaving out the ones SQLite makes for a
// primary key or unique constraint. DISTINCT lists a table once, however many of its foreign keys
// name meta.
constexpr const char* kIndexesTriggersReferences =
    "SELECT 'index ' || name FROM pragma_index_list('meta', 'main') WHERE origin = 'c' "
    "UNION ALL SELECT 'trigger ' || name FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = 'meta' COLLATE NOCASE "
    "UNION ALL SELECT DISTINCT 'table ' || m.name FROM main.sqlite_master m, pragma_foreign_key_list(m.name, 'main') f "
    "WHERE m.type = 'table' AND f.\"table\" = 'meta' COLLATE NOCASE";
// Index root pages count too, since a view may read meta through one of its indexes alone.
constexpr const char* kMetaPages =
    "SELECT rootpage FROM main.sqlite_master WHERE tbl_name = 'meta' COLLATE NOCASE AND type IN ('table', 'index')";
constexpr const char* kViews = "SELECT name, sql FROM main.sqlite_master WHERE type = 'view'";

// Whether the view's compiled query opens a page of meta in the data file (p3 0 is main). A view
// SQLite cannot compile reads nothing.
bool view_reads(sqlite3* db, const std::string& view, const std::vector<std::int64_t>& pages) {
  // In EXPLAIN rows, column 1 is the opcode, column 3 is p2 (the root page opened) and column 4 is
  // p3 (the database index).
  auto plan = prepare_statement(db, "EXPLAIN SELECT * FROM main." + quoted_name(view));
  if (!plan) return false;
  while (sqlite3_step(plan->get()) == SQLITE_ROW) {
    const auto opcode = column_text_view(plan->get(), 1);
    if ((opcode == "OpenRead" || opcode == "ReopenIdx") && sqlite3_column_int(plan->get(), 4) == 0 &&
        std::ranges::find(pages, sqlite3_column_int64(plan->get(), 3)) != pages.end())
      return true;
  }
  return false;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> built_on_meta(Connection& conn) {
  PolicyScope host(conn, StatementPolicy::host);  // the host's own look at the schema
  sqlite3* db = conn.get();
  std::vector<std::string> built;
  auto stmt = prepare_statement(db, kIndexesTriggersReferences);
  if (!stmt) return std::unexpected(stmt.error());
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) built.push_back(column_text(stmt->get(), 0));
  // A step ending in anything but DONE is an error, not an empty result.
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  auto pages = query_ids(db, kMetaPages);
  if (!pages) return std::unexpected(pages.error());
  auto views = query_schema_objects(db, kViews);
  if (!views) return std::unexpected(views.error());
  for (const auto& view : *views)
    if (view_reads(db, view.name, *pages)) built.push_back("view " + view.name);
  // Sorted, so that nothing_new_on_meta can binary-search the earlier list.
  std::ranges::sort(built);
  return built;
}

Verdict nothing_new_on_meta(Connection& conn, const std::vector<std::string>& before) {
  auto after = built_on_meta(conn);
  if (!after) return std::unexpected(after.error());
  const bool added = std::ranges::any_of(*after, [&](const std::string& object) {
    // With before {"index a"} and after {"index a", "view v"}, "view v" is new and the migration
    // is refused. An object that is dropped never refuses it.
    return !std::ranges::binary_search(before, object);
  });
  if (added) return std::unexpected(std::string(kMetaDependentRejection));
  return {};
}
