// A test host whose data file is a real SQLite file in a temporary folder, opened the way the
// host opens it, with short calls for the SQL commands.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data_files/open_data_file.h"
#include "sql_guard/page_guard.h"
#include "temp_folder.h"
#include "test_host.h"

struct SqlHost : TestHost {
  TempFolder folder;

  SqlHost() {
    auto opened = open_data_file(folder / "books.sqlite3", install_page_guard);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    *states.db.conn.lock() = std::move(opened->conn);
    *states.db.lock_file.lock() = std::move(opened->lock);
    *states.db.current_path.lock() = folder / "books.sqlite3";
  }

  CallOutcome query(const std::string& sql, nlohmann::json params = nlohmann::json::array()) {
    return call("db_query", {{"sql", sql}, {"params", std::move(params)}});
  }
  CallOutcome run(const std::string& sql, nlohmann::json params = nlohmann::json::array()) {
    return call("db_run", {{"sql", sql}, {"params", std::move(params)}});
  }
  CallOutcome exec(const std::string& sql) { return call("db_exec", {{"sql", sql}}); }
  CallOutcome batch(nlohmann::json stmts) { return call("db_batch", {{"stmts", std::move(stmts)}}); }
  CallOutcome migrate(const std::string& sql, std::int64_t version) {
    return call("db_migrate", {{"sql", sql}, {"version", version}});
  }
  // The rows of a query as JSON, failing the test when the query fails.
  nlohmann::json rows(const std::string& sql) { return nlohmann::json::parse(query(sql).value()); }
  bool in_transaction() { return !sqlite3_get_autocommit(states.db.conn.lock()->get()); }
};
