// The page's current data-file schema as one SQL text, generated at build time from the page's
// schema module by its dump-schema script: every table, index, trigger and view of a current file,
// then "PRAGMA user_version = 16;". Running it on an empty database makes a current data file; the
// native benchmark and the host tests create their files this way.
#pragma once

#include <string_view>

std::string_view final_schema_sql();
