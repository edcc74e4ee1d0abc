// Making a newly opened data file the current one, after a switch or a restore.
#pragma once

#include <filesystem>

#include "commands/host_state.h"
#include "data_files/open_data_file.h"

// Swaps the connection, path and lock file one lock at a time, forgets the start-up open
// failure and puts the path first in the recent list. Window thread only.
void make_current(HostStates& states, const std::filesystem::path& path, OpenedDb opened);
