/*
 * Joins the identifier onto GLib's XDG data, state and cache folders; the web view's storage goes
 * under state, in a webview subfolder.
 */
#include "shell/app_paths.h"

#include <glib.h>

namespace fs = std::filesystem;

fs::path app_data_dir(std::string_view identifier) { return fs::path(g_get_user_data_dir()) / identifier; }

fs::path webview_data_dir(std::string_view identifier) { return fs::path(g_get_user_state_dir()) / identifier / "webview"; }

fs::path webview_cache_dir(std::string_view identifier) { return fs::path(g_get_user_cache_dir()) / identifier; }
