// name_key(X) in SQL: the key by which the books compare names (base/name_key.h), for the page's
// lookups and its register search. NULL gives NULL; any other value is read as text.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

// Registers name_key on the connection, before it runs statements.
std::expected<void, std::string> use_name_key_function(sqlite3* db);
