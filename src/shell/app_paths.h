// Where the program keeps its files on this desktop.
#pragma once

#include <filesystem>
#include <string_view>

// The application data folder: $XDG_DATA_HOME (default ~/.local/share) joined with the
// identifier. The host's data files live here; older identifiers' folders are its siblings.
std::filesystem::path app_data_dir(std::string_view identifier);

// The web view's own storage (local storage, caches). Kept apart from the application data
// folder, whose emptiness decides the take-over of an older identifier's folder at start-up.
std::filesystem::path webview_data_dir(std::string_view identifier);
std::filesystem::path webview_cache_dir(std::string_view identifier);
