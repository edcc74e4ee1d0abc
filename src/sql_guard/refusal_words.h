// What the page is told when the guard's authorizer refuses what SQLite compiles for it: what is
// refused, in words beginning "SQL rejected: ", where SQLite itself says only "not authorized".
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kOnlyIssuedSnapshot =
    "SQL rejected: only a snapshot made by qm_snapshot may be attached";

// The words for a refused `action` with the arguments SQLite gives the authorizer (the names of
// what the statement creates, drops, changes, reads or calls, and the schema).
std::string refusal_words(int action, const char* arg1, const char* arg2, const char* schema);
