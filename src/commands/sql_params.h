// Binding a page's JSON parameters to a prepared statement by position.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

// Binds element i of `params` (an array) to parameter i + 1. The statement must have exactly as
// many parameters as there are elements; otherwise "Wrong number of parameters passed to query.
// Got {}, needed {}". Other failures carry SQLite's message. `params` must outlive the run.
std::expected<void, std::string> bind_params(sqlite3* db, sqlite3_stmt* stmt, const nlohmann::json& params);
