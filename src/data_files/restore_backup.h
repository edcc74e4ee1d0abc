// Restoring a backup to a new file, which then becomes the open data file. The backup itself
// is never written, nor is the damaged data file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "main/host_state.h"

// Checks the backup, copies it to `new_path` (created exclusively, so nothing that appears
// there meanwhile is overwritten) and switches to the copy. Runs on the window thread; takes
// no lock of the host until the switch.
std::expected<void, std::string> restore_backup(DbState& db, OpenFailure& fail,
                                                const std::filesystem::path& backup_path,
                                                const std::filesystem::path& new_path);
