// import_rows: the rows of a page import written in one piece with their own ids. Inside the
// page's open transaction (the normal case) the page decides on COMMIT or ROLLBACK; sent on its
// own it runs in a transaction of its own. From the first one inside the page's transaction, that
// transaction is an import being written (commands/import_being_written.h), if the backup made on
// the press had not already made it one. The statement guard does not apply: the command runs
// only its own fixed statements. The page's triggers fire on its rows, so the whole write runs
// within the page's time limit and its bounds on what a step builds.
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/import_being_written.h"
#include "commands/import_payload_json.h"
#include "commands/sql_execution.h"
#include "commands/statement_limit.h"
#include "row_import/insert_import_rows.h"

namespace command_bodies {

CommandResult import_rows(HostContext& ctx, const InvokeMessage& msg) {
  auto found = msg.args.is_object() ? msg.args.find("payload") : msg.args.end();
  if (found == msg.args.end())
    return std::unexpected(argument_error("payload", msg.command, "missing field `payload`"));
  auto payload = read_import_payload(*found);
  if (!payload) return std::unexpected(argument_error("payload", msg.command, payload.error()));
  const std::string not_made = import_not_made_text(ctx.states);
  auto conn = ctx.states.db.conn.lock();
  page_import_rows(ctx.states, conn->get(), not_made);
  PageStepLimits bounds(conn->get());
  StatementDeadline deadline(conn->get(), ctx.states.db.statement_limit);
  std::int64_t written = 0;
  auto insert = [&]() -> SqlDone {
    StatementDeadline::Timing timing(deadline);
    auto count = insert_import_rows(conn->get(), *payload);
    if (!count) return std::unexpected(count.error());
    written = *count;
    return {};
  };
  SqlDone done = told_within_limit(deadline, *conn->guard, in_page_or_own_transaction(conn->get(), insert));
  if (!done) return std::unexpected(done.error());
  return json_answer(written);
}

}  // namespace command_bodies
