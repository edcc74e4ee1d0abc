// Restoring a backup to a new file, which the caller then makes the open data file. The backup
// itself is never written, nor is the damaged data file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/connection.h"
#include "base/guarded.h"
#include "data_files/open_data_file.h"

// Refused while the page has a change in progress on `conn` (change_in_progress.h). Checks the
// backup, copies it to `new_path` (through copy_into_place, so nothing that appears there
// meanwhile is overwritten, and a kill leaves no half-copied file there) and opens the copy as a
// switch target. Runs on the window thread; takes the connection lock only briefly, when it opens
// the copy.
std::expected<OpenedDb, std::string> restore_backup(Guarded<Connection>& conn, const std::filesystem::path& backup_path,
                                                    const std::filesystem::path& new_path,
                                                    ConnectionGuard install_guard);
