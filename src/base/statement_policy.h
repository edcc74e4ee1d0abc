// Who a statement runs for, as the page guard's authorizer sees it.
#pragma once

enum class StatementPolicy {
  host,        // the host's own statements: everything allowed
  page,        // the page's statements through the SQL commands
  migration,   // the page's migration scripts: schema changes allowed
  meta_write,  // meta_set and meta_del: the page's policy plus writes to meta
};
