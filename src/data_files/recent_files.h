// The recent-files list, "recent.json" in the application data folder: a JSON array of
// data-file paths as text, most recent first, at most 8, no two equal byte for byte.
// Written only on the window thread, whole, so that a reader on another thread (the check of
// a path an import names) never meets half a list; it has no lock.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The stored paths in order; a missing, unreadable or malformed file is an empty list.
std::vector<std::string> read_recent_files(const std::filesystem::path& recent_json);

// Puts `path` first (removing an equal entry), keeps 8, rewrites the file. Never fails: a
// write that fails is lost.
void add_recent_file(const std::filesystem::path& recent_json, const std::string& path);
