#include "commands/dispatch.h"

#include <array>
#include <fmt/format.h>
#include <utility>

#include "base/quoted_text.h"
#include "commands/call_text.h"
#include "commands/command_bodies.h"

namespace {

using namespace command_bodies;

constexpr std::size_t kShortestName = 6;
constexpr std::size_t kLongestName = 19;

// Size limits of a call's text, by what the command carries. The page's largest calls: a flush
// of import_rows (8,000 rows, under 2 MiB), a batch of queued statements and an export written by
// write_text_file (tens of MiB for 100,000 transactions). Undo and redo send a large change in parts.
constexpr std::size_t kSmall = std::size_t{64} << 10;       // names, paths, keys, URLs
constexpr std::size_t kReport = std::size_t{1} << 20;       // performance lines and benchmark reports
constexpr std::size_t kStatements = std::size_t{16} << 20;  // one SQL text with its parameters, a list of rows
constexpr std::size_t kBulk = kCallTextLimit;               // rows, statement batches, exports

// Grouped by name length, in the order of comparison within each length.
constexpr std::array kCommands = {
    CommandEntry{"db_run", Runs::window, db_run, kStatements},
    CommandEntry{"db_exec", Runs::window, db_exec, kStatements},
    CommandEntry{"db_path", Runs::window, db_path, kSmall},
    CommandEntry{"db_query", Runs::window, db_query, kStatements},
    CommandEntry{"db_batch", Runs::window, db_batch, kBulk},
    CommandEntry{"meta_set", Runs::window, meta_set, kSmall},
    CommandEntry{"meta_del", Runs::window, meta_del, kSmall},
    CommandEntry{"perf_log", Runs::window, perf_log, kReport},
    CommandEntry{"pick_path", Runs::task, pick_path, kSmall},
    CommandEntry{"db_switch", Runs::window, db_switch, kSmall},
    CommandEntry{"db_migrate", Runs::window, db_migrate, kStatements},
    CommandEntry{"soak_count", Runs::window, soak_count, kSmall},
    CommandEntry{"bench_mode", Runs::window, bench_mode, kSmall},
    CommandEntry{"secret_get", Runs::task, secret_get, kSmall},
    CommandEntry{"secret_set", Runs::task, secret_set, kSmall},
    CommandEntry{"import_rows", Runs::window, import_rows, kBulk},
    CommandEntry{"bench_input", Runs::window, bench_input, kSmall},
    CommandEntry{"qm_snapshot", Runs::window, qm_snapshot, kSmall},
    CommandEntry{"open_failure", Runs::window, open_failure, kSmall},
    CommandEntry{"bench_report", Runs::window, bench_report, kReport},
    CommandEntry{"secret_clear", Runs::task, secret_clear, kSmall},
    CommandEntry{"discard_temp", Runs::window, discard_temp, kSmall},
    CommandEntry{"recent_files", Runs::window, recent_files, kSmall},
    CommandEntry{"list_backups", Runs::window, list_backups, kSmall},
    CommandEntry{"import_commit", Runs::task, import_commit, kSmall},
    CommandEntry{"https_request", Runs::task, https_request, kSmall},
    CommandEntry{"import_discard", Runs::window, import_discard, kSmall},
    CommandEntry{"restore_backup", Runs::window, restore_backup, kSmall},
    CommandEntry{"import_qif_file", Runs::task, import_qif_file, kSmall},
    CommandEntry{"write_text_file", Runs::window, write_text_file, kBulk},
    CommandEntry{"import_stage_file", Runs::task, import_stage_file, kSmall},
    CommandEntry{"pre_import_backup", Runs::window, pre_import_backup, kSmall},
    CommandEntry{"import_set_include", Runs::window, import_set_include, kStatements},
    CommandEntry{"import_preview_page", Runs::window, import_preview_page, kSmall},
    CommandEntry{"ensure_daily_backup", Runs::task, ensure_daily_backup, kSmall},
};

// Whatever an error quotes, a NUL or another control character never reaches the page raw.
void answer(Responder& responder, CommandResult result) {
  if (result)
    responder.resolve(std::move(result->text));
  else
    responder.reject(escape_controls(result.error(), true));
}

}  // namespace

const CommandEntry* match_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const auto& entry : kCommands)
    if (entry.name.size() == name.size() && entry.name == name) return &entry;
  return nullptr;
}

bool dispatch_command(HostContext& ctx, InvokeMessage msg) {
  const CommandEntry* entry = match_command(msg.command);
  if (entry == nullptr) return false;
  if (msg.text_size > entry->text_limit) {
    msg.responder->reject(fmt::format("command `{}` refused: its call is {} bytes, over the command's limit of {} bytes",
                                      entry->name, msg.text_size, entry->text_limit));
    return true;
  }
  if (entry->runs == Runs::window) {
    answer(*msg.responder, entry->body(ctx, msg));
    return true;
  }
  ctx.platform.spawn([&ctx, body = entry->body, msg = std::move(msg)] { answer(*msg.responder, body(ctx, msg)); });
  return true;
}
