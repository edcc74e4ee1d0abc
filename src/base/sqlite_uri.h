// SQLite URI file names for files the host opens or attaches: every byte that a URI could read as
// something other than the path (a query, a fragment, an escape) is percent-encoded, so that the
// name always means exactly the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// "file:" (with an empty authority, "//", before an absolute path) and the encoded path, then "?"
// and `query` when one is given (as "mode=ro").
std::string sqlite_file_uri(const std::filesystem::path& path, std::string_view query = {});
