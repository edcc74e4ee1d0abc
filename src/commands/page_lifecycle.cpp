#include "commands/page_lifecycle.h"

#include "commands/import_being_written.h"

// A page that reloads in the middle of one of its transactions never ends it; left open, the
// connection would refuse every later "BEGIN". A save dialog's grant, and the answer of a dialog
// still open, were for the page that asked.
void page_loaded(HostContext& ctx) {
  ++ctx.states.file_dialog.page_loads;
  *ctx.states.save_grant.lock() = std::nullopt;
  auto conn = ctx.states.db.conn.lock();
  if (conn->get() != nullptr && !sqlite3_get_autocommit(conn->get()))
    sqlite3_exec(conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
  page_statements_ran(ctx.states, conn->get());
}
