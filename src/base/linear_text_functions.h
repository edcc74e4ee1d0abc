// SQLite's own instr(X,Y), replace(X,Y,Z) and two-argument trim, ltrim and rtrim compare the
// pattern afresh at every place in the text, so one call over a few megabytes runs for minutes or
// hours in a single engine step, out of reach of the statement time limit, which is looked at
// between steps. These take the same arguments and answer the same values of the same types, the
// same errors included, in time linear in their texts. The one-argument trims keep SQLite's own.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

// Puts the linear versions in place of the built-ins on the connection, before it runs statements.
std::expected<void, std::string> use_linear_text_functions(sqlite3* db);
