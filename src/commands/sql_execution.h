// Running the page's statements on the connection: single cached statements and the
// transaction that db_batch and db_migrate open for themselves. Callers hold the
// connection lock and have guarded every text.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/connection.h"
#include "base/statement.h"

// Prepares the statement through the cache, binds `params` and steps it once; a statement that
// yields a row fails with "Execute returned results - did you mean to call query?". Answers
// the number of rows changed.
std::expected<std::int64_t, std::string> execute_statement(Connection& conn, std::string_view sql,
                                                           const nlohmann::json& params);

// Runs `work` inside "BEGIN IMMEDIATE" … "COMMIT". When the work fails, or COMMIT fails and
// leaves the transaction open, the transaction is rolled back and the failure answered.
SqlDone in_own_transaction(sqlite3* db, const std::function<SqlDone()>& work);

// Runs `work` inside the page's open transaction, where the page decides on COMMIT or ROLLBACK;
// with none open, inside a transaction of its own as above.
SqlDone in_page_or_own_transaction(sqlite3* db, const std::function<SqlDone()>& work);
