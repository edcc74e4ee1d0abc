// Every command body of the host, one declaration per command; each is defined beside the
// code of its own subsystem. The bodies have a namespace of their own, so that none shares a
// name with the operation it calls.
#pragma once

#include "commands/command.h"

namespace command_bodies {

// Answers null unless SORVIK_BENCH is set and the SORVIK_DB file is open; otherwise it answers
// [path, text], with the text empty for a .quicken path, a folder or a file over 2,000,000 bytes.
CommandResult bench_input(HostContext&, const InvokeMessage&);
CommandResult bench_mode(HostContext&, const InvokeMessage&);
// Prints the report to standard output, then asks the platform to exit with 0.
CommandResult bench_report(HostContext&, const InvokeMessage&);
CommandResult db_batch(HostContext&, const InvokeMessage&);
CommandResult db_exec(HostContext&, const InvokeMessage&);
CommandResult db_migrate(HostContext&, const InvokeMessage&);
CommandResult db_path(HostContext&, const InvokeMessage&);
CommandResult db_query(HostContext&, const InvokeMessage&);
CommandResult db_run(HostContext&, const InvokeMessage&);
CommandResult db_switch(HostContext&, const InvokeMessage&);
CommandResult discard_temp(HostContext&, const InvokeMessage&);
// Answers null once the day's backup of the current file is made.
CommandResult ensure_daily_backup(HostContext&, const InvokeMessage&);
CommandResult https_request(HostContext&, const InvokeMessage&);
// Refuses a today that is no real date before any import is written.
CommandResult import_commit(HostContext&, const InvokeMessage&);
CommandResult import_discard(HostContext&, const InvokeMessage&);
CommandResult import_preview_page(HostContext&, const InvokeMessage&);
CommandResult import_qif_file(HostContext&, const InvokeMessage&);
CommandResult import_rows(HostContext&, const InvokeMessage&);
CommandResult import_set_include(HostContext&, const InvokeMessage&);
CommandResult import_stage_file(HostContext&, const InvokeMessage&);
// Hands out each listed backup's path, so that restore_backup can take it back.
CommandResult list_backups(HostContext&, const InvokeMessage&);
CommandResult meta_del(HostContext&, const InvokeMessage&);
CommandResult meta_set(HostContext&, const InvokeMessage&);
CommandResult open_failure(HostContext&, const InvokeMessage&);
// Writes the line after "PERF " to standard output, and appends it to the file SORVIK_PERF_LOG
// names when that variable is set.
CommandResult perf_log(HostContext&, const InvokeMessage&);
CommandResult pick_path(HostContext&, const InvokeMessage&);
CommandResult pre_import_backup(HostContext&, const InvokeMessage&);
CommandResult qm_snapshot(HostContext&, const InvokeMessage&);
CommandResult recent_files(HostContext&, const InvokeMessage&);
// Restores into a handed new path outside the current file, and that new file then becomes the
// current one.
CommandResult restore_backup(HostContext&, const InvokeMessage&);
CommandResult secret_clear(HostContext&, const InvokeMessage&);
CommandResult secret_get(HostContext&, const InvokeMessage&);
CommandResult secret_set(HostContext&, const InvokeMessage&);
CommandResult soak_count(HostContext&, const InvokeMessage&);
CommandResult write_text_file(HostContext&, const InvokeMessage&);

}  // namespace command_bodies
