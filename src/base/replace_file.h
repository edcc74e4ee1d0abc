// Replacing a file's whole content so that a failure never costs the old content: the new bytes go
// to a fresh file beside it, are synced, and only then renamed over it. Only regular files are
// replaced; a path that names a link replaces the file the link points to, and the link stays.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "base/regular_file.h"

// Writes `contents` as the file at `path`, creating it when missing (with the mode a new file gets
// under the process's umask) or replacing it (keeping its mode). On failure the file at `path` is
// as it was and nothing is left beside it; the error is the system's error number, or
// kNotRegularFile when something other than a regular file (or a link to one) is at `path`.
std::expected<void, int> replace_file(const std::filesystem::path& path, std::string_view contents);
