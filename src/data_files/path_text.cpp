/*
 * Converts a path's native bytes into UTF-8 text through lossy_utf8.
 */
#include "data_files/path_text.h"

#include "base/utf8.h"

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }
