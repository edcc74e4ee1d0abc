/*
 * Tests import_rows, which writes a page-built payload of payees, tags, transactions, splits,
 * transaction tags and investment entries under the ids they carry. It returns the number of
 * transactions plus investment entries written and keeps the accounts' cached balances current.
 * Each record may be an object or a positional array of its struct's fields, and a malformed
 * payload is refused with a reason naming the record type. A call made on its own commits or rolls
 * back by itself; inside the page's transaction it leaves the rollback to the page. The later
 * tests follow how an import in progress is marked, so that a program end in the middle of one is
 * reported at the next start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/current_data_file.h"
#include "commands/import_being_written.h"
#include "commands/page_lifecycle.h"
#include "data_files/daily_backup.h"
#include "data_files/final_schema.h"
#include "data_files/start_notices.h"
#include "sql_host.h"

using nlohmann::json;

namespace {

// All six lists present and empty: an import of this writes nothing and returns "0".
json empty_payload() {
  return {{"payees", json::array()}, {"tags", json::array()},     {"transactions", json::array()},
          {"splits", json::array()}, {"txn_tags", json::array()}, {"inv_txns", json::array()}};
}

// Each test starts from a fresh file migrated to the final schema; migrate answers "null" on
// success. It then holds checking account 1, investment account 2 and security 1, the ids the
// sample rows refer to.
struct ImportRows : ::testing::Test {
  SqlHost host;
  void SetUp() override {
    ASSERT_EQ(host.migrate(std::string(final_schema_sql()), 16).value(), "null");
    host.run("INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking'), (2, 'Broker', 'investment')")
        .value();
    host.run("INSERT INTO securities (id, name) VALUES (1, 'Acme')").value();
  }
  CallOutcome import(json payload) { return host.call("import_rows", {{"payload", std::move(payload)}}); }
  sqlite3* raw() { return host.states.db.conn.lock()->get(); }
};

// Three transactions (one as an array), a split, a payee, a tag and its link, two investment entries.
json sample_payload() {
  json p = empty_payload();
  p["payees"] = {{{"id", 7}, {"name", "Shop"}}};
  p["tags"] = {json::array({3, "Trip"})};
  // The first transaction carries a key the import does not know, and it is ignored. The array
  // form lists all twelve transaction fields in the order the query below reads them back, with
  // nulls for absent values.
  p["transactions"] = {
      {{"id", 10}, {"account_id", 1}, {"date", "2024-01-05"}, {"payee_id", 7}, {"amount", -1250}, {"status", "c"},
       {"import_fp", "0009ecb4"}, {"import_batch", "b'1"}, {"unknown", true}},
      json::array({11, 1, "2024-01-06", "12", nullptr, "memo", 500, "", "F1", nullptr, nullptr, nullptr}),
      {{"id", 12}, {"account_id", 2}, {"date", "2024-01-07"}, {"amount", -1000}, {"status", "c"}, {"inv_id", 20},
       {"memo", nullptr}},
  };
  p["splits"] = {{{"id", 30}, {"txn_id", 10}, {"amount", -1250}}};
  p["txn_tags"] = {{{"txn_id", 10}, {"tag_id", 3}}};
  // Entry 20 is the investment side of transaction 12, which names it as inv_id. It is a 14-field
  // array whose qty of 2.5 survives as a float. Entry 21 leaves out its optional texts, which read
  // back as null.
  p["inv_txns"] = {
      json::array({20, 2, "2024-01-07", "buy", 1, 2.5, 4, 1000, 0, nullptr, nullptr, "B1", "aaaaaaaa", "b'1"}),
      {{"id", 21}, {"account_id", 2}, {"date", "2024-01-08"}, {"action", "split"}, {"security_id", 1}, {"qty", 2},
       {"price", 0}, {"amount", 0}, {"fee", 0}},
  };
  return p;
}

TEST_F(ImportRows, WritesEveryRowWithItsOwnIdAndCountsEntries) {
  EXPECT_EQ(import(empty_payload()).value(), "0");
  // Five = three transactions + two investment entries; payees, tags, splits and tag links are not
  // counted.
  EXPECT_EQ(import(sample_payload()).value(), "5");
  // Fields a record leaves out read back as null, and inl, which no record sends, reads back as 0.
  EXPECT_EQ(host.rows("SELECT id, account_id, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch, "
                      "inl FROM transactions ORDER BY id"),
            json::parse(R"([
      {"id":10,"account_id":1,"num":null,"payee_id":7,"memo":null,"amount":-1250,"status":"c","fitid":null,"inv_id":null,"import_fp":"0009ecb4","import_batch":"b'1","inl":0},
      {"id":11,"account_id":1,"num":"12","payee_id":null,"memo":"memo","amount":500,"status":"","fitid":"F1","inv_id":null,"import_fp":null,"import_batch":null,"inl":0},
      {"id":12,"account_id":2,"num":null,"payee_id":null,"memo":null,"amount":-1000,"status":"c","fitid":null,"inv_id":20,"import_fp":null,"import_batch":null,"inl":0}])"));
  EXPECT_EQ(host.rows("SELECT id, qty, price, amount, fitid, import_fp FROM inv_txns ORDER BY id"),
            json::parse(R"([{"id":20,"qty":2.5,"price":4.0,"amount":1000,"fitid":"B1","import_fp":"aaaaaaaa"},
                            {"id":21,"qty":2.0,"price":0.0,"amount":0,"fitid":null,"import_fp":null}])"));
  EXPECT_EQ(host.rows("SELECT (SELECT name FROM payees) AS p, (SELECT name FROM tags) AS t, (SELECT COUNT(*) FROM "
                      "txn_tags) AS l, (SELECT COUNT(*) FROM splits) AS s"),
            json::parse(R"([{"p":"Shop","t":"Trip","l":1,"s":1}])"));
  // Balances follow the written rows: account 1 holds -1250 + 500 = -750, and account 2 holds
  // transaction 12's -1000.
  EXPECT_EQ(host.rows("SELECT id, balance_cached AS b FROM accounts ORDER BY id"),
            json::parse(R"([{"id":1,"b":-750},{"id":2,"b":-1000}])"));
  // A call on its own closes its transaction whether it succeeds or fails.
  EXPECT_FALSE(host.in_transaction());
}

TEST_F(ImportRows, RefusesAMalformedPayloadNamingTheRecord) {
  auto with = [](const char* list, json rows) {
    json p = empty_payload();
    p[list] = std::move(rows);
    return p;
  };
  auto txn_with = [&](const char* key, json value) {
    json txn = sample_payload()["transactions"][0];
    txn[key] = std::move(value);
    return with("transactions", json::array({txn}));
  };
  // short_txn has 11 of the 12 transaction fields and long_inv 15 of the 14 investment fields, so
  // array length is checked exactly.
  json short_txn = json::array({1, 1, "2024-01-05", nullptr, nullptr, nullptr, 5, "", nullptr, nullptr, nullptr});
  json long_inv = json::array({1, 2, "d", "buy", 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 9});
  json no_splits = empty_payload();
  no_splits.erase("splits");
  struct Case {
    json payload;
    std::string reason;
  };
  // An amount of 12.5 fails on type and 9223372036854775808 on range, being one past the largest
  // i64. A wrongly shaped list, a missing list and a payload that is neither object nor six-array
  // are each named in the reason.
  const Case cases[] = {
      {with("transactions", {short_txn}), "invalid length 11, expected struct ImportTxn with 12 elements"},
      {with("inv_txns", {long_inv}), "invalid length 15, expected struct ImportInv with 14 elements"},
      {txn_with("amount", 12.5), "invalid type: floating point `12.5`, expected i64"},
      {txn_with("amount", 9223372036854775808ULL), "invalid value: integer `9223372036854775808`, expected i64"},
      {txn_with("status", nullptr), "invalid type: null, expected a string"},
      {with("payees", json::array({json{{"id", 1}}})), "missing field `name`"},
      {with("tags", json::array({json{{"id", 1}, {"name", 5}}})), "invalid type: integer `5`, expected a string"},
      {with("inv_txns", json::array({json{{"id", 1}, {"qty", "x"}}})), "invalid type: string \"x\", expected f64"},
      {with("txn_tags", json::array({7})), "invalid type: integer `7`, expected struct ImportTxnTag"},
      {with("splits", json::object()), "invalid type: map, expected a sequence"},
      {no_splits, "missing field `splits`"},
      {json::array({json::array(), json::array()}), "invalid length 2, expected struct ImportPayload with 6 elements"},
      {"rows", "invalid type: string \"rows\", expected struct ImportPayload"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(import(c.payload).error(), "invalid args `payload` for command `import_rows`: " + c.reason) << c.payload;
  // With no payload key at all, the refusal names the missing field.
  EXPECT_EQ(host.call("import_rows", json::object()).error(),
            "invalid args `payload` for command `import_rows`: missing field `payload`");
  // The whole payload may also be a positional array of the six lists; empty lists import nothing.
  EXPECT_EQ(import(json::array({json::array(), json::array(), json::array(), json::array(), json::array(), json::array()}))
                .value(),
            "0");
  // None of the refused payloads wrote anything.
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM transactions"), json::parse(R"([{"n":0}])"));
}

TEST_F(ImportRows, OnItsOwnLeavesNothingOfAFailedCall) {
  json p = sample_payload();
  // "gift" is not among the allowed actions, so the schema's CHECK fails on the last record, and
  // every row the call had already written is undone with it.
  p["inv_txns"][1]["action"] = "gift";
  EXPECT_EQ(import(p).error(), "CHECK constraint failed: action IN ('buy','sell','div','reinv','split','shrsin','shrsout','retcap')");
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT (SELECT COUNT(*) FROM transactions) + (SELECT COUNT(*) FROM payees) AS n"),
            json::parse(R"([{"n":0}])"));
}

TEST_F(ImportRows, RollsBackWhenItsOwnCommitFails) {
  // A deferred foreign key lets the rows in and fails the COMMIT.
  ASSERT_EQ(sqlite3_exec(raw(), "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr), SQLITE_OK);
  // Split 1 points at transaction 99, which does not exist. With foreign keys deferred, the insert
  // succeeds and only the command's COMMIT fails, so the command must roll back by itself.
  json p = empty_payload();
  p["splits"] = {{{"id", 1}, {"txn_id", 99}, {"amount", 5}}};
  EXPECT_EQ(import(p).error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM splits"), json::parse(R"([{"n":0}])"));
}

TEST_F(ImportRows, InsideThePagesTransactionLeavesTheRollbackToThePage) {
  host.exec("BEGIN").value();
  EXPECT_EQ(import(sample_payload()).value(), "5");
  json again = empty_payload();
  // The clash between "SHOP" and the earlier "Shop" shows that payee names are unique regardless
  // of case.
  again["payees"] = {{{"id", 8}, {"name", "SHOP"}}};
  EXPECT_EQ(import(again).error(), "UNIQUE constraint failed: payees.name");
  // The failure leaves the page's transaction open, with the first import's three transactions
  // still in it, until the page rolls back.
  EXPECT_TRUE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM transactions"), json::parse(R"([{"n":3}])"));
  host.exec("ROLLBACK").value();
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM transactions"), json::parse(R"([{"n":0}])"));
}

// A text past what one value may hold (the page's bound, 16 MiB) stops the import in words naming
// the row, whichever of the row's texts it is; a later bind once cleared the engine's error, and
// the page was told "not an error".
TEST_F(ImportRows, RefusesATextPastTheBoundInWordsNamingTheRow) {
  // 17 << 20 bytes = 17 MiB, one MiB past the bound.
  const std::string big(std::size_t{17} << 20, 'x');
  json txn = {{"id", 10}, {"account_id", 1}, {"date", "2024-01-05"}, {"memo", big}, {"amount", -5}, {"status", ""},
              {"fitid", "F1"}, {"import_batch", "b"}};
  json split = {{"id", 30}, {"txn_id", 10}, {"memo", big}, {"amount", -5}};
  json inv = json::array({20, 2, "2024-01-07", "buy", 1, 1, 4, 400, 0, nullptr, big, "B1", nullptr, "b"});
  struct Case {
    const char* list;
    json row;
    std::string error;
  };
  const Case cases[] = {
      {"transactions", txn, "An imported transaction holds a text of 17.0 MiB, more than the 16 MiB one value may hold"},
      {"splits", split, "An imported split holds a text of 17.0 MiB, more than the 16 MiB one value may hold"},
      {"inv_txns", inv, "An imported investment entry holds a text of 17.0 MiB, more than the 16 MiB one value may hold"},
  };
  for (const auto& c : cases) {
    json p = empty_payload();
    // A split needs its transaction 10 to exist, so that only the text size can refuse it.
    if (std::string(c.list) == "splits") p["transactions"] = {{{"id", 10}, {"account_id", 1}, {"date", "2024-01-05"}, {"amount", -5}, {"status", ""}}};
    p[c.list] = json::array({c.row});
    EXPECT_EQ(import(p).error(), c.error) << c.list;
    EXPECT_FALSE(host.in_transaction());
    // The refusal undoes the whole call, including the transaction written before the split.
    EXPECT_EQ(host.rows("SELECT (SELECT COUNT(*) FROM transactions) + (SELECT COUNT(*) FROM inv_txns) AS n"),
              json::parse(R"([{"n":0}])"));
  }
}

// The page's import is work the end of the program must not cut unseen: from its first import_rows
// inside the page's transaction until the page ends that transaction, however it ends. An
// import_rows on its own, or a change that writes no rows through it, is none.
TEST_F(ImportRows, InThePagesTransactionItIsAnImportBeingWrittenUntilTheTransactionEnds) {
  // Start notices are kept under this folder; the test ends by checking that none was left.
  host.states.db.app_data_dir = host.folder / "app";
  import(empty_payload()).value();
  // An import_rows outside the page's transaction never marks an import under way.
  EXPECT_FALSE(page_import_under_way(host.states));
  const std::vector<std::function<void()>> ends = {
      [&] { host.exec("COMMIT").value(); },
      [&] { host.exec("ROLLBACK").value(); },
      [&] { page_loaded(host.ctx); },
  };
  for (const auto& end : ends) {
    host.exec("BEGIN").value();
    host.run("UPDATE accounts SET name = name").value();
    // A write in the page's transaction that is not an import does not mark one.
    EXPECT_FALSE(page_import_under_way(host.states));
    import(empty_payload()).value();
    import(empty_payload()).value();
    // Two imports mark it once, and a later ordinary write does not clear the mark.
    EXPECT_TRUE(page_import_under_way(host.states));
    host.run("UPDATE accounts SET name = name").value();
    EXPECT_TRUE(page_import_under_way(host.states));
    // Each of the three ways the transaction can end, commit, rollback or a reload of the page,
    // clears the mark.
    end();
    EXPECT_FALSE(page_import_under_way(host.states));
  }
  EXPECT_EQ(take_start_notices(host.folder / "app"), std::vector<std::string>{});
}

// An import is being written from the backup made when Import is pressed, before the page's
// transaction writes its first rows: the page's reads and the opening of its transaction keep it so.
// It ends however the import ends, leaving nothing for the next start: committed, refused in its
// transaction, the page reloaded, its staged rows discarded, taken over by the host's commit (which
// fails here, nothing being staged), the file switched. A backup that fails marks nothing, and a
// discard of staged rows leaves the rows the page writes being written.
TEST_F(ImportRows, AnImportPressedIsBeingWrittenFromItsBackupUntilItEnds) {
  host.states.db.app_data_dir = host.folder / "app";
  // Picking the other file hands out its path, so the "file switched" case may name it.
  host.pick(host.folder / "other.sorvik");
  struct End {
    const char* how;
    std::function<void()> end;
  };
  const End ends[] = {
      {"committed",
       [&] { host.exec("BEGIN").value(), import(sample_payload()).value(), host.exec("COMMIT").value(); }},
      {"refused in its transaction",
       [&] { host.exec("BEGIN").value(), host.run("UPDATE accounts SET name = name").value(), host.exec("ROLLBACK").value(); }},
      {"the page reloaded", [&] { host.exec("BEGIN").value(), page_loaded(host.ctx); }},
      {"its staged rows discarded", [&] { host.call("import_discard", json::object()).value(); }},
      {"taken over by the host's commit", [&] { host.call("import_commit", {{"today", "2024-01-31"}}).error(); }},
      {"the file switched",
       [&] {
         host.call("db_switch", {{"mode", "new"}, {"path", (host.folder / "other.sorvik").string()}}).value();
         finish_daily_backups();
       }},
  };
  for (const auto& [how, end] : ends) {
    // Each round presses Import, which makes the backup, and then reads. The read must not end the
    // mark before the chosen way does.
    host.call("pre_import_backup", json::object()).value();
    host.query("SELECT COUNT(*) FROM accounts").value();
    EXPECT_TRUE(page_import_under_way(host.states)) << how;
    end();
    EXPECT_FALSE(page_import_under_way(host.states)) << how;
    EXPECT_EQ(take_start_notices(host.folder / "app"), std::vector<std::string>{}) << how;
  }

  host.exec("BEGIN").value();
  // Inside an open transaction the backup is refused, and the refusal marks nothing.
  host.call("pre_import_backup", json::object()).error();
  EXPECT_FALSE(page_import_under_way(host.states));
  import(empty_payload()).value();
  host.call("import_discard", json::object()).value();
  // The import_rows just made in the page's transaction marks the import, and discarding staged
  // rows does not clear it.
  EXPECT_TRUE(page_import_under_way(host.states));
  host.exec("ROLLBACK").value();
  EXPECT_EQ(take_start_notices(host.folder / "app"), std::vector<std::string>{});
}

// The program ends while its page writes an import (the window gone): the end does not wait for
// work that can no longer end, the import is not made, and the next start says so, once, however
// far the import got: its backup made on the press, its transaction begun, its rows written.
TEST(ImportRowsDeathTest, AnImportThePageWasWritingIsToldAtTheNextStart) {
  struct Case {
    const char* how;
    std::function<void(SqlHost&)> steps;
  };
  // The three stages an import can reach: its backup made on the press, the page's transaction
  // begun with a write, and its rows written.
  const auto backup = [](SqlHost& host) { host.call("pre_import_backup", json::object()).value(); };
  const auto begin = [](SqlHost& host) {
    host.exec("BEGIN").value();
    host.run("UPDATE accounts SET name = name").value();
  };
  const auto rows = [](SqlHost& host) { host.call("import_rows", {{"payload", sample_payload()}}).value(); };
  const Case cases[] = {
      {"its rows written in the page's transaction", [&](SqlHost& host) { host.exec("BEGIN").value(), rows(host); }},
      {"pressed: its backup made", backup},
      {"pressed, its transaction begun", [&](SqlHost& host) { backup(host), begin(host); }},
      {"pressed, its rows written", [&](SqlHost& host) { backup(host), begin(host), rows(host); }},
  };
  for (const auto& [how, steps] : cases) {
    TempFolder app;
    TempFolder books;
    // The body runs in a child process. Closing at exit and copying the file lets the parent
    // inspect what was left. std::_Exit skips destructors and exit handlers, and the zero wait
    // must still report success, so the end does not wait on the unfinished import.
    EXPECT_EXIT(
        {
          SqlHost host;
          host.states.db.app_data_dir = app.path();
          host.migrate(std::string(final_schema_sql()), 16).value();
          host.run("INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking'), (2, 'Broker', 'investment')")
              .value();
          host.run("INSERT INTO securities (id, name) VALUES (1, 'Acme')").value();
          steps(host);
          close_data_file_at_exit(host.states);
          std::filesystem::copy_file(host.folder / "books.sqlite3", books / "books.sqlite3");
          std::_Exit(wait_for_unfinished_work(std::chrono::milliseconds(0)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << how;
    // Exactly one notice, naming the file, whichever stage was reached.
    EXPECT_THAT(take_start_notices(app.path()),
                ::testing::ElementsAre(::testing::MatchesRegex(
                    "Bramloft ended while an import was being written into .*books.sqlite3, so the import was not made: "
                    "the file holds none of it. Import the file again.")))
        << how;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((books / "books.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM transactions", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // The copied file holds none of the import's transactions.
    EXPECT_EQ(sqlite3_column_int(count, 0), 0) << how;
    sqlite3_finalize(count);
    sqlite3_close(db);
  }
}

}  // namespace
