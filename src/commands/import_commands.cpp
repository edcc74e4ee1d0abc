// The staged-import commands: staging a QIF file (a task), preview pages, inclusion and discard,
// and the "import-progress" event that staging reports through.
#include <nlohmann/json.hpp>

#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/handed_paths.h"
#include "commands/import_being_written.h"
#include "commands/import_progress.h"
#include "fast_import/finite_json.h"
#include "fast_import/stage_file.h"
#include "fast_import/stage_summary_json.h"
#include "fast_import/staged_preview.h"

using nlohmann::ordered_json;

namespace {

// ordered_json keeps insertion order, so the page gets these keys in exactly this order rather
// than sorted.
ordered_json preview_row_json(const PreviewRow& row) {
  return ordered_json{{"seq", row.seq},
                      {"account", row.account},
                      {"date", row.date},
                      {"payee", optional_json(row.payee)},
                      {"memo", optional_json(row.memo)},
                      {"amount", row.amount},
                      {"category", optional_json(row.category)},
                      {"transfer", optional_json(row.transfer)},
                      {"split_count", row.split_count},
                      {"status", row.status},
                      {"include", row.include},
                      {"note", optional_json(row.note)}};
}

// dump() with no indent gives compact text, which is all the page receives.
JsonText ordered_answer(const ordered_json& value) { return JsonText{value.dump()}; }

}  // namespace

namespace command_bodies {

// Each argument is checked before staging starts, and the first bad one becomes the answer.
// Staging runs on the shared connection and stage state, reports progress to the calling window,
// and answers with its summary as JSON.
CommandResult import_stage_file(HostContext& ctx, const InvokeMessage& msg) {
  auto path = handed_path_arg(ctx.states, msg, "path");
  if (!path) return std::unexpected(path.error());
  auto order = optional_arg<std::string>(msg, "dateOrder");
  if (!order) return std::unexpected(order.error());
  auto summary = stage_file(ctx.states.db.conn, ctx.states.stage, *path, date_order_from(*order), forward_progress(msg.window));
  if (!summary) return std::unexpected(summary.error());
  return ordered_answer(stage_summary_json(*summary));
}

CommandResult import_preview_page(HostContext& ctx, const InvokeMessage& msg) {
  auto offset = required_arg<std::uint64_t>(msg, "offset");
  if (!offset) return std::unexpected(offset.error());
  auto limit = required_arg<std::uint64_t>(msg, "limit");
  if (!limit) return std::unexpected(limit.error());
  auto status = optional_arg<std::string>(msg, "status");
  if (!status) return std::unexpected(status.error());
  // offset and limit reach preview_page unchecked here, and status may be absent.
  auto page = preview_page(ctx.states.stage, *offset, *limit, *status);
  if (!page) return std::unexpected(page.error());
  // An empty page still answers with an empty array.
  ordered_json rows = ordered_json::array();
  for (const auto& row : *page) rows.push_back(preview_row_json(row));
  return ordered_answer(rows);
}

CommandResult import_set_include(HostContext& ctx, const InvokeMessage& msg) {
  auto seqs = required_arg<std::vector<std::int64_t>>(msg, "seqs");
  if (!seqs) return std::unexpected(seqs.error());
  auto status = optional_arg<std::string>(msg, "status");
  if (!status) return std::unexpected(status.error());
  auto include = required_arg<bool>(msg, "include");
  if (!include) return std::unexpected(include.error());
  // The answer is the count that set_include returns.
  auto count = set_include(ctx.states.stage, *seqs, *status, *include);
  if (!count) return std::unexpected(count.error());
  return json_answer(*count);
}

// The stage is discarded before the press is dropped. An import already in the page's transaction
// stays recorded, because pressed_import_dropped resets only one not marked in_transaction.
CommandResult import_discard(HostContext& ctx, const InvokeMessage&) {
  discard_stage(ctx.states.stage);
  pressed_import_dropped(ctx.states);
  return null_answer();
}

}  // namespace command_bodies
