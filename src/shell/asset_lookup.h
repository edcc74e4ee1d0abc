// Which embedded asset answers a request path, and with which media type.
#pragma once

#include <string_view>

#include "config/embedded_files.h"

// The path loses one trailing "/" and its leading "/"; empty means "index.html". Then the
// path itself, the path + ".html", the path + "/index.html", and finally "index.html" are
// looked up in turn. Null only when the table has none of them.
const EmbeddedFile* find_asset(const EmbeddedFiles& table, std::string_view request_path);

// The media type of a file by its extension; "application/octet-stream" when unknown.
std::string_view media_type(std::string_view path);
