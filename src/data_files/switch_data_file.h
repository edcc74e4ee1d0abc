// Switching the open data file while the program runs: opening another file, starting a new
// one, or writing a copy and going on in the copy. Restoring a backup ends here too.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "main/host_state.h"

inline constexpr const char* kNameTakenMessage = "A file with that name already exists. Choose a new name.";

// Mode "open", "new" or "saveas". The target is opened and locked before anything of the open
// file is touched, so every failure leaves connection, path and lock as they were. On success
// the connection, path and lock file are swapped one lock at a time, the start-up open failure
// is forgotten and the target goes first in the recent list. Runs on the window thread.
std::expected<void, std::string> switch_data_file(DbState& db, OpenFailure& fail, std::string_view mode,
                                                  const std::filesystem::path& path);
