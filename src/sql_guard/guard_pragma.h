// The PRAGMA part of the statement guard: a short allowlist, a few dangerous forms, and the
// one journal mode the page may name (the data file's own, WAL).
#pragma once

#include <string_view>

#include "sql_guard/statement_guard.h"

// Judges the canonical text (upper case, single blanks) of a statement whose keyword is PRAGMA.
Verdict guard_pragma(std::string_view canonical);

// True when the PRAGMA may be run by the page (name compared without regard to case), with the
// value given (null for a query). Shared by the text guard and the authorizer.
bool pragma_allowed(std::string_view name);
bool journal_mode_allowed(std::string_view value);
// True for a PRAGMA the page may query but not set.
bool pragma_read_only(std::string_view name);
