// The engine-level look at what a migration builds on meta. The text guard and the authorizer
// refuse an index, a foreign key, a view or a trigger on meta as the statement is written or
// compiled, but SQLite tells the authorizer nothing of a foreign key or of what a view reads:
// this reads the schema itself, whatever the spelling, before and after a migration's script.
#pragma once

#include <string>
#include <vector>

#include "base/connection.h"
#include "sql_guard/statement_guard.h"

// The data file's objects on meta: indexes other than its key's own, triggers on it, the tables
// whose foreign keys refer to it and the views that read it; each as "kind name", sorted. Only
// under the connection lock.
std::expected<std::vector<std::string>, std::string> built_on_meta(Connection& conn);

// Accept when the schema holds nothing on meta that `before` (what built_on_meta read before the
// migration) did not; a file that holds some already can still be migrated.
Verdict nothing_new_on_meta(Connection& conn, const std::vector<std::string>& before);
