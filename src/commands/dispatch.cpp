#include "commands/dispatch.h"

#include <array>
#include <utility>

#include "commands/command_bodies.h"

namespace {

using namespace command_bodies;

constexpr std::size_t kShortestName = 6;
constexpr std::size_t kLongestName = 19;

// Grouped by name length, in the order of comparison within each length.
constexpr std::array kCommands = {
    CommandEntry{"db_run", Runs::window, db_run},
    CommandEntry{"db_exec", Runs::window, db_exec},
    CommandEntry{"db_path", Runs::window, db_path},
    CommandEntry{"db_query", Runs::window, db_query},
    CommandEntry{"db_batch", Runs::window, db_batch},
    CommandEntry{"meta_set", Runs::window, meta_set},
    CommandEntry{"meta_del", Runs::window, meta_del},
    CommandEntry{"perf_log", Runs::window, perf_log},
    CommandEntry{"pick_path", Runs::task, pick_path},
    CommandEntry{"db_switch", Runs::window, db_switch},
    CommandEntry{"db_migrate", Runs::window, db_migrate},
    CommandEntry{"soak_count", Runs::window, soak_count},
    CommandEntry{"bench_mode", Runs::window, bench_mode},
    CommandEntry{"secret_get", Runs::task, secret_get},
    CommandEntry{"secret_set", Runs::task, secret_set},
    CommandEntry{"import_rows", Runs::window, import_rows},
    CommandEntry{"bench_input", Runs::window, bench_input},
    CommandEntry{"qm_snapshot", Runs::window, qm_snapshot},
    CommandEntry{"open_failure", Runs::window, open_failure},
    CommandEntry{"bench_report", Runs::window, bench_report},
    CommandEntry{"secret_clear", Runs::task, secret_clear},
    CommandEntry{"discard_temp", Runs::window, discard_temp},
    CommandEntry{"recent_files", Runs::window, recent_files},
    CommandEntry{"list_backups", Runs::window, list_backups},
    CommandEntry{"import_commit", Runs::task, import_commit},
    CommandEntry{"https_request", Runs::task, https_request},
    CommandEntry{"import_discard", Runs::window, import_discard},
    CommandEntry{"restore_backup", Runs::window, restore_backup},
    CommandEntry{"import_qif_file", Runs::task, import_qif_file},
    CommandEntry{"write_text_file", Runs::window, write_text_file},
    CommandEntry{"import_stage_file", Runs::task, import_stage_file},
    CommandEntry{"pre_import_backup", Runs::window, pre_import_backup},
    CommandEntry{"import_set_include", Runs::window, import_set_include},
    CommandEntry{"import_preview_page", Runs::window, import_preview_page},
    CommandEntry{"ensure_daily_backup", Runs::window, ensure_daily_backup},
};

void answer(Responder& responder, CommandResult result) {
  if (result)
    responder.resolve(std::move(result->text));
  else
    responder.reject(std::move(result.error()));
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
  if (entry->runs == Runs::window) {
    answer(*msg.responder, entry->body(ctx, msg));
    return true;
  }
  ctx.platform.spawn([&ctx, body = entry->body, msg = std::move(msg)] { answer(*msg.responder, body(ctx, msg)); });
  return true;
}
