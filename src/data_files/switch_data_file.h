// Switching the open data file while the program runs: opening another file, starting a new
// one, or writing a copy and going on in the copy. Restoring a backup ends here too. This part
// readies and opens the target; the caller then makes it the current file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/connection.h"
#include "base/guarded.h"
#include "data_files/open_data_file.h"

inline constexpr const char* kNameTakenMessage = "A file with that name already exists. Choose a new name.";

// What a switch makes before it opens it: a new file, a copy of the open file, a restored backup.
enum class MadeFile { new_file, copy, restored };

// Opens the file a switch has just made at `path` (a new one is first made whole). A file that
// cannot be opened, or made whole, is removed with what SQLite put beside it and the lock file
// this made, and a full disk is told in words that fit what was made.
std::expected<OpenedDb, std::string> open_made_file(const std::filesystem::path& path, MadeFile made,
                                                    ConnectionGuard install_guard);

// Mode "open", "new" or "saveas". Refused while the page has a change in progress on `conn`
// (change_in_progress.h). The target is readied ("saveas" copies the open file there
// through `conn`), then opened and locked; nothing of the open file is touched, so every failure
// leaves it as it was. Takes the connection lock only briefly. Runs on the window thread.
std::expected<OpenedDb, std::string> open_switch_target(Guarded<Connection>& conn, std::string_view mode,
                                                        const std::filesystem::path& path,
                                                        ConnectionGuard install_guard);

// Whether a copy at `path` would take the lock file, and with it the names of the -wal and -shm,
// that the open connection holds for a file moved, renamed or deleted while it was open: its old
// name, or the same name with another extension.
bool in_place_of_gone_file(Guarded<Connection>& conn, const std::filesystem::path& path);
