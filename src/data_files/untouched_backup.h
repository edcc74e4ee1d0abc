// What pruning may delete: a backup still as its copy made it. A file a person uses is never one,
// though it bears a backup's name: a file open in any window, one opened as a data file or changed
// since it was made (a backup is opened by File › Open like any data file), and one that stands in
// the recent list.
#pragma once

#include <filesystem>

// Whether `file`, in a backups folder, is still as its copy made it. A copy is written by VACUUM
// INTO: in rollback mode, committed once. Opening it as a data file turns it to WAL mode and any
// other change counts up its change counter, both in its header; a file without a database's header
// holds no books. Never opens a file this process holds (base/file_hold.h).
bool is_untouched_backup(const std::filesystem::path& file);

// From now on pruning spares every file that the recent list at `recent_json` names, whatever name
// reaches it. Set once, by the set-up.
void spare_recent_files(const std::filesystem::path& recent_json);
