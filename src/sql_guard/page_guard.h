// The engine-level half of the statement guard: an SQLite authorizer on every connection that
// the page reaches through the SQL commands. It enforces the text guard's policy on what SQLite
// actually compiles, triggers included: no write to meta outside meta_set's and meta_del's own
// statements, no schema change outside migrations (temporary objects excepted), only the allowed
// PRAGMAs, no function that reaches outside the data model, no ATTACH but the checked one of a
// snapshot under the name qm, no schema but main, temp and qm, no ALTER of meta, no temporary
// table or view under the name of one of the data file's, and no trigger on meta. The host's own
// statements run under the host policy, which allows everything but writing meta.
#pragma once

#include "base/connection.h"

// Installs the guard on a freshly opened connection, before anything else runs on it.
void install_page_guard(Connection& conn);

// Statements prepared and run while a scope lives are judged under its policy; the previous
// policy comes back when it ends. A migration scope reads the names of the tables at its start
// and end. Only under the connection lock.
class PolicyScope {
 public:
  PolicyScope(Connection& conn, StatementPolicy policy);
  PolicyScope(const PolicyScope&) = delete;
  PolicyScope& operator=(const PolicyScope&) = delete;
  ~PolicyScope();

 private:
  Connection& conn_;
  StatementPolicy previous_;
};
