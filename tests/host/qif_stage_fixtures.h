// A current data file in memory for staging tests, with helpers to add accounts, payees and
// transactions as the page would have written them.
#pragma once

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/connection.h"
#include "base/statement.h"
#include "data_files/final_schema.h"

// Runs SQL for a test; a failure fails the test.
inline void run_test_sql(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  // sqlite3_exec runs every statement in sql; on failure err holds a message that SQLite
  // allocated, which is freed after it is reported, and freeing a null err does nothing.
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
}

inline SqliteHandle schema_db() {
  sqlite3* raw = nullptr;
  // Each ":memory:" open is a separate database, so every call starts with an empty copy of the
  // final schema.
  EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  SqliteHandle db(raw);
  run_test_sql(raw, std::string(final_schema_sql()));
  return db;
}

inline void add_account(sqlite3* db, int id, const std::string& name) {
  // The name goes into the SQL text unchanged, so it must not contain a single quote; the type is
  // always checking.
  run_test_sql(db, fmt::format("INSERT INTO accounts (id, name, type) VALUES ({}, '{}', 'checking')", id, name));
}

// An existing transaction; payee and fingerprint may be empty (NULL).
inline void add_txn(sqlite3* db, int account, const std::string& date, long long amount, const std::string& payee,
                    const std::string& fp = "") {
  sqlite3_stmt* raw = nullptr;
  // The SELECT yields a row only for a non-null name, so an empty payee inserts nothing; OR IGNORE
  // skips a name that a constraint rejects, such as one already stored.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT OR IGNORE INTO payees (name) SELECT ?1 WHERE ?1 IS NOT NULL", -1, &raw,
                               nullptr),
            SQLITE_OK);
  Statement payee_insert(raw);
  // payee_id is looked up by name, and a NULL name finds no row and stores NULL.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO transactions (account_id, date, amount, payee_id, import_fp) "
                               "VALUES (?1, ?2, ?3, (SELECT id FROM payees WHERE name = ?4), ?5)",
                               -1, &raw, nullptr), SQLITE_OK);
  Statement txn_insert(raw);
  // An empty text binds NULL; SQLITE_TRANSIENT makes SQLite copy the text before the call returns.
  auto bind_optional = [](sqlite3_stmt* s, int index, const std::string& text) {
    if (text.empty())
      sqlite3_bind_null(s, index);
    else
      sqlite3_bind_text(s, index, text.c_str(), -1, SQLITE_TRANSIENT);
  };
  bind_optional(payee_insert.get(), 1, payee);
  // ASSERT returns from this void helper when it fails, so the transaction is then not written.
  ASSERT_EQ(sqlite3_step(payee_insert.get()), SQLITE_DONE);
  sqlite3_bind_int(txn_insert.get(), 1, account);
  sqlite3_bind_text(txn_insert.get(), 2, date.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(txn_insert.get(), 3, amount);
  bind_optional(txn_insert.get(), 4, payee);
  bind_optional(txn_insert.get(), 5, fp);
  ASSERT_EQ(sqlite3_step(txn_insert.get()), SQLITE_DONE);
}
