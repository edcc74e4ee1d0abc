/*
 * Runs the final schema script once on an empty in-memory database and checks that the result is a
 * current data file, with user version 16 and fixed counts of tables, explicit indexes, triggers
 * and views.
 */
#include "data_files/final_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Returns the first column of the first row of a one-value query. A failed prepare or step is
// recorded as a test failure without stopping, so the caller's own comparison then reports the
// value it got.
int single_int(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const int value = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

}  // namespace

TEST(FinalSchema, MakesACurrentDataFileFromAnEmptyDatabase) {
  const std::string text{final_schema_sql()};
  ASSERT_TRUE(text.ends_with("\r\nPRAGMA user_version = 16;"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  EXPECT_EQ(single_int(db, "PRAGMA user_version"), 16);
  EXPECT_EQ(single_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 19);
  // Rows with a null sql are the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
  // constraints, so only indexes the script creates are counted.
  EXPECT_EQ(single_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 11);
  EXPECT_EQ(single_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 6);
  EXPECT_EQ(single_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'"), 1);
  sqlite3_close(db);
}
