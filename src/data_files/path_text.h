// Paths as the page sees them: the path's bytes as UTF-8 text, with any sequence that is
// not valid UTF-8 replaced by U+FFFD, so that every path can travel in JSON.
#pragma once

#include <filesystem>
#include <string>

std::string path_text(const std::filesystem::path& path);
