// The set-up hook: settles the application data folder, chooses and opens the data file
// (falling back to a scratch file), keeps the recent list current and builds the host's
// managed states. The shell calls it once, on the window thread, before any command.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/host_state.h"

// `app_data_dir` is the current application data folder ($XDG_DATA_HOME/com.bramloft.app);
// the older identifiers' folders are its siblings. Prints "open failed for {}: {}" and
// "backup failed: {}" on standard error as they happen. An error is the text that the shell
// prints after "Failed to setup app: " before it stops the process.
std::expected<std::unique_ptr<HostStates>, std::string> setup_app(const std::filesystem::path& app_data_dir);
