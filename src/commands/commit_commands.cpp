// The commands that write a host QIF import into the data file: import_commit (the staged
// import in the stage slot) and import_qif_file (a file in one call). Both run as tasks and
// report progress through the "import-progress" event.
#include <nlohmann/json.hpp>

#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/handed_paths.h"
#include "commands/import_being_written.h"
#include "commands/import_progress.h"
#include "fast_import/commit_staged.h"
#include "fast_import/finite_json.h"
#include "fast_import/qif_file_import.h"

namespace {

std::string qif_import_result_to_json(const QifImportResult& r) {
  return nlohmann::ordered_json{{"parse_ms", finite_or_null(r.parse_ms)},
                                {"stage_ms", finite_or_null(r.stage_ms)},
                                {"commit_ms", finite_or_null(r.commit_ms)},
                                {"transactions", r.transactions},
                                {"duplicates", r.duplicates},
                                {"unread", r.unread},
                                {"account", r.account},
                                {"commit", commit_result_to_value(r.commit)}}
      .dump();
}

}  // namespace

namespace command_bodies {

CommandResult import_commit(HostContext& ctx, const InvokeMessage& msg) {
  // The month-end snapshots are rebuilt up to this date: a text that is no date would never end them.
  auto today = date_arg(msg, "today");
  if (!today) return std::unexpected(today.error());
  const HostImportWriting writing(ctx.states);
  auto result =
      commit_staged(ctx.states.db.conn, ctx.states.stage, *today, ctx.states.db.import_limit, forward_progress(msg.window));
  if (!result) return std::unexpected(result.error());
  return JsonText{commit_result_to_json(*result)};
}

CommandResult import_qif_file(HostContext& ctx, const InvokeMessage& msg) {
  auto path = handed_path_arg(ctx.states, msg, "path");
  if (!path) return std::unexpected(path.error());
  const HostImportWriting writing(ctx.states);
  auto result = import_qif_path(ctx.states.db.conn, *path, ctx.states.db.import_limit, forward_progress(msg.window));
  if (!result) return std::unexpected(result.error());
  return JsonText{qif_import_result_to_json(*result)};
}

}  // namespace command_bodies
