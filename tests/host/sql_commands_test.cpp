/*
 * Drives the page's SQL commands and the typed meta commands through SqlHost. It checks the JSON
 * they answer, their error texts, and what the text guard and the engine's authorizer refuse
 * beneath it. Before each test the SqlCommands fixture migrates a table t and a meta table to
 * version 1. The tests then read back through host.rows, through the connection, or straight from
 * the file, to see what was really written. Refusals are tried through every command the page can
 * reach. Afterwards the file is checked to still be in WAL, with meta as the typed commands left
 * it.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "commands/page_lifecycle.h"
#include "data_files/final_schema.h"
#include "sql_guard/built_on_meta.h"
#include "sql_host.h"

using nlohmann::json;

namespace {

struct SqlCommands : ::testing::Test {
  SqlHost host;
  // Every test starts with t and meta in place at user_version 1. They are created through
  // db_migrate, as the page's own schema would be.
  void SetUp() override {
    ASSERT_EQ(host.migrate("CREATE TABLE t (id INTEGER PRIMARY KEY, v); CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)", 1)
                  .value(),
              "null");
  }
};

TEST_F(SqlCommands, RowObjectsSortKeysAndKeepTheLaterDuplicate) {
  // Keys come out sorted whatever the column order: b then a answers a first.
  EXPECT_EQ(host.query("SELECT 1 AS b, 2 AS a").value(), R"([{"a":2,"b":1}])");
  // Two columns named x collapse into one key holding the later value, 2.
  EXPECT_EQ(host.query("SELECT 1 AS x, 2 AS x").value(), R"([{"x":2}])");
  // Sorting is by bytes, so uppercase Z comes before lowercase a, and the name of more than one
  // byte comes last.
  EXPECT_EQ(host.query("SELECT 1 AS Z, 2 AS a, 3 AS \"\xC3\xA9\"").value(), "[{\"Z\":1,\"a\":2,\"\xC3\xA9\":3}]");
  // No rows answer an empty array, not null.
  EXPECT_EQ(host.query("SELECT 1 WHERE 0").value(), "[]");
}

TEST_F(SqlCommands, ConvertsEveryStorageClass) {
  struct Case {
    std::string expr;
    std::string json;
  };
  // Integers past 2^53 keep every digit, and so does the smallest 64-bit integer. Infinities and
  // blobs answer null, quotes, backslashes and control characters are escaped, and text with bytes
  // that are not UTF-8 comes back with replacements.
  const Case cases[] = {
      {"NULL", "null"},
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1.5", "1.5"},
      {"1e999", "null"},
      {"-1e999", "null"},
      {"X'00FF'", "null"},
      {"'a\"b\\c\n\x01'", R"("a\"b\\c\n\u0001")"},
      {"CAST(X'61FF62E282' AS TEXT)", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host.query("SELECT " + c.expr + " AS v").value(), "[{\"v\":" + c.json + "}]") << c.expr;
}

TEST_F(SqlCommands, BindsEachJsonKind) {
  const json params = json::array({nullptr, true, false, 9223372036854775807LL, 18446744073709551615ULL, 2.5, "text",
                                   json{{"b", 1}, {"a", json::array({1, "x"})}}, json::array({1, 2})});
  // true binds as 1 and false as 0. 2^64−1 does not fit a signed 64-bit integer, so it binds as a
  // real. An object or array binds as its JSON text, the object's keys sorted by nlohmann's map.
  auto r = host.query("SELECT typeof(?1) AS n, ?2 AS t, ?3 AS f, ?4 AS big, typeof(?5) AS huge, ?6 AS r, ?7 AS s, "
                      "?8 AS o, ?9 AS a",
                      params);
  EXPECT_EQ(r.value(), R"([{"a":"[1,2]","big":9223372036854775807,"f":0,"huge":"real","n":"null","o":"{\"a\":[1,\"x\"],\"b\":1}","r":2.5,"s":"text","t":1}])");
  // 2^63 is one past the signed maximum, so it binds as a real too, yet it prints back as the
  // whole number.
  EXPECT_EQ(host.query("SELECT typeof(?) AS t, ? AS v", json::parse("[9223372036854775808, 9223372036854775808]")).value(),
            R"([{"t":"real","v":9223372036854775808}])");
}

TEST_F(SqlCommands, NumbersParametersAsSqliteDoes) {
  host.run("INSERT INTO t (id, v) VALUES (1, 'old')").value();
  EXPECT_EQ(host.run("UPDATE t SET v = ?2 WHERE id = ?1", json::array({1, "new"})).value(), R"({"changes":1,"lastId":1})");
  // :id and $v take positions 1 and 2 in the order they first appear, as SQLite numbers named
  // parameters. The JSON array is therefore bound by position.
  EXPECT_EQ(host.query("SELECT v FROM t WHERE id = :id AND v = $v", json::array({1, "new"})).value(), R"([{"v":"new"}])");
}

TEST_F(SqlCommands, ParameterCountAndStatementCountErrors) {
  const std::string two = "SELECT ?, ?";
  // The count must match exactly: too many parameters fail as surely as too few.
  EXPECT_EQ(host.query(two, json::array({1, 2, 3})).error(), "Wrong number of parameters passed to query. Got 3, needed 2");
  EXPECT_EQ(host.query(two, json::array({1})).error(), "Wrong number of parameters passed to query. Got 1, needed 2");
  // run refuses a statement that yields rows and points the caller to query.
  EXPECT_EQ(host.run("SELECT 1").error(), "Execute returned results - did you mean to call query?");
  EXPECT_EQ(host.query("SELECT 1; SELECT 2").error(), "Multiple statements provided");
  EXPECT_EQ(host.run("INSERT INTO t (v) VALUES (1); INSERT INTO t (v) VALUES (2)").error(), "Multiple statements provided");
  // Trailing empty statements and comments do not count as a second statement.
  EXPECT_EQ(host.query("SELECT 1 AS one; -- done\n ; /* c */").value(), R"([{"one":1}])");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t"), json::parse(R"([{"n":0}])"));
  EXPECT_EQ(host.query("SELECT FROM t").error(), "near \"FROM\": syntax error");
  // params is required even when a statement takes none, and it must be an array.
  EXPECT_EQ(host.call("db_query", {{"sql", "SELECT 1"}}).error(),
            "invalid args `params` for command `db_query`: missing field `params`");
  EXPECT_EQ(host.call("db_query", {{"sql", "SELECT 1"}, {"params", 5}}).error(),
            "invalid args `params` for command `db_query`: invalid type: integer `5`, expected a sequence");
}

// SQLite echoes a piece of the statement in its message; of a statement of megabytes, a short piece.
TEST_F(SqlCommands, ErrorsQuoteAShortPieceOfALongStatement) {
  // 4 << 20 makes 4 MiB of x, far longer than any quoted piece.
  const std::string huge(4 << 20, 'x');
  const std::string piece = std::string(80, 'x') + "\u2026";
  struct Case {
    std::string sql, error;
  };
  // The token begins with the quote, so the 80 characters quoted are the quote and 79 x's, then
  // the ellipsis.
  const Case cases[] = {
      {"SELECT '" + huge, "unrecognized token: \"'" + std::string(79, 'x') + "\u2026\""},
      {"SELECT 1 WHERE " + huge + " " + huge, "near \"" + piece + "\": syntax error"},
      {"SELECT * FROM " + huge, "no such table: " + piece},
  };
  for (const auto& c : cases) EXPECT_EQ(host.query(c.sql).error(), c.error) << c.error.substr(0, 40);
}

TEST_F(SqlCommands, RunAnswersChangesAndLastId) {
  EXPECT_EQ(host.run("INSERT INTO t (id, v) VALUES (?, ?)", json::array({41, "a"})).value(), R"({"changes":1,"lastId":41})");
  // An UPDATE inserts nothing, so lastId stays at the last insert's 41, while changes counts the
  // one row updated.
  EXPECT_EQ(host.run("UPDATE t SET v = 'b'").value(), R"({"changes":1,"lastId":41})");
}

TEST_F(SqlCommands, ExecRunsScriptsUntilTheFirstError) {
  EXPECT_EQ(host.exec("").value(), "null");
  // The length 31 keeps a trailing NUL after the 30 characters of the INSERT. The script ends
  // there without an error.
  EXPECT_EQ(host.exec(std::string("INSERT INTO t (v) VALUES ('z')\0", 31)).value(), "null");
  host.exec("DELETE FROM t").value();
  // The script stops at the missing table. 'a' was inserted before it and stays, 'b' after it
  // never runs, and exec does not undo what ran.
  EXPECT_EQ(host.exec("INSERT INTO t (v) VALUES ('a'); PRAGMA table_info(t); INSERT INTO nope VALUES (1); "
                      "INSERT INTO t (v) VALUES ('b')")
                .error(),
            "no such table: nope");
  EXPECT_EQ(host.rows("SELECT v FROM t"), json::parse(R"([{"v":"a"}])"));
}

TEST_F(SqlCommands, BatchIsOneTransactionOutsideThePagesOwn) {
  // A statement may be given as a [sql, params] pair or as an object with sql and params.
  EXPECT_EQ(host.batch(json::array({json::array({"INSERT INTO t (id, v) VALUES (?, ?)", json::array({1, "a"})}),
                                    json{{"sql", "INSERT INTO t (id, v) VALUES (?, ?)"}, {"params", json::array({2, "b"})}}}))
                .value(),
            "null");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"], 2);

  // The failure stands in the middle: what follows it must not run.
  const json failing = json::array({json::array({"INSERT INTO t (id, v) VALUES (3, 'c')", json::array()}),
                                    json::array({"INSERT INTO t (id, v) VALUES (1, 'dup')", json::array()}),
                                    json::array({"INSERT INTO t (id, v) VALUES (4, 'd')", json::array()})});
  // With no transaction of the page's open, the batch runs in its own. The duplicate id fails it,
  // and row 3 is rolled back with it.
  EXPECT_EQ(host.batch(failing).error(), "UNIQUE constraint failed: t.id");
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"], 2);

  // Inside the page's own transaction the batch undoes nothing. Row 3 stays (count 3), and the
  // transaction stays open for the page to end.
  host.exec("BEGIN").value();
  EXPECT_EQ(host.batch(failing).error(), "UNIQUE constraint failed: t.id");
  EXPECT_TRUE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"], 3);
  host.exec("ROLLBACK").value();

  // An empty batch runs nothing and answers null.
  EXPECT_EQ(host.batch(json::array()).value(), "null");
  EXPECT_EQ(host.batch(json::array({json::array({"SELECT 1", json::array()})})).error(),
            "Execute returned results - did you mean to call query?");
  // The text guard refuses the DROP in the second statement. The first insert goes with it, so the
  // count stays 2.
  EXPECT_EQ(host.batch(json::array({json::array({"INSERT INTO t (v) VALUES (1)", json::array()}),
                                    json::array({"DROP TABLE t", json::array()})}))
                .error(),
            "SQL rejected: DROP is not allowed");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"], 2);
  // Each statement must be a pair of exactly two elements.
  EXPECT_EQ(host.batch(json::array({json::array({"SELECT 1"})})).error(),
            "invalid args `stmts` for command `db_batch`: invalid length 1, expected a Stmt of 2 elements");
}

TEST_F(SqlCommands, AttacksThroughExecLeaveTheFileAlone) {
  // Each script tries to slip a refused statement past the guard: hidden in quotes, a comment, a
  // parameter's name or a CTE, or with meta's name quoted or qualified.
  const char* attacks[] = {
      "SELECT '/*'; DROP TABLE t; SELECT '*/'",
      "BEGIN ; DROP TABLE t; END",
      "ATTACH 'attached.sqlite3' AS qmx",
      "SELECT $a('); ATTACH 'attached.sqlite3' AS other; SELECT (')",
      "WITH x AS (SELECT 1) DELETE FROM meta",
      "DELETE FROM \"meta\"",
      "DELETE FROM main.meta",
      "PRAGMA journal_mode(OFF)",
  };
  // meta gets one row first, so a deleted row would show in its count.
  host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value();
  for (const char* sql : attacks) EXPECT_TRUE(host.exec(sql).error().starts_with("SQL rejected: ")) << sql;
  // A refused script that began with BEGIN leaves no transaction open.
  EXPECT_FALSE(host.in_transaction());
  // t still exists and is empty: the join counts 0, and a dropped t would make the query fail.
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t, meta")[0]["n"], 0);
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM meta")[0]["n"], 1);
  EXPECT_EQ(host.rows("PRAGMA journal_mode")[0]["journal_mode"], "wal");
  EXPECT_FALSE(std::filesystem::exists(host.folder / "attached.sqlite3"));
}

// A crash while the journal is in memory or off can damage the file: the page keeps the data file
// in WAL on every road, however the PRAGMA is spelled, and may still ask for the mode or name WAL.
TEST_F(SqlCommands, ThePageCannotTakeTheDataFileOutOfWal) {
  // The refusal's text depends on the value asked for: OFF counts as dangerous, other journal
  // modes as not allowed, and synchronous is not on the allowlist.
  const std::string kJournal = "SQL rejected: journal_mode value not allowed";
  const std::string kDangerous = "SQL rejected: dangerous PRAGMA";
  const std::string kSynchronous = "SQL rejected: PRAGMA not on allowlist (PRAGMA SYNCHRONOUS = OFF)";
  struct Case {
    const char* pragma;
    std::string refusal;
  };
  const Case cases[] = {
      {"PRAGMA journal_mode = MEMORY", kJournal},    {"PRAGMA journal_mode=memory", kJournal},
      {"PRAGMA main.journal_mode(MEMORY)", kJournal}, {"pragma Main.Journal_Mode = Memory", kJournal},
      {"PRAGMA journal_mode = DELETE", kJournal},    {"PRAGMA journal_mode = TRUNCATE", kJournal},
      {"PRAGMA journal_mode = PERSIST", kJournal},   {"PRAGMA journal_mode = OFF", kDangerous},
      {"PRAGMA synchronous = OFF", kSynchronous},
  };
  // Wraps one statement, with no parameters, as a batch of one.
  auto one = [](const std::string& sql) { return json::array({json::array({sql, json::array()})}); };
  // Every command the page can send gets the same refusal, and the mode is still wal after each
  // try.
  for (const auto& c : cases) {
    const std::string sql = c.pragma;
    EXPECT_EQ(host.query(sql).error(), c.refusal) << sql;
    EXPECT_EQ(host.run(sql).error(), c.refusal) << sql;
    EXPECT_EQ(host.exec("SELECT 1; " + sql).error(), c.refusal) << sql;
    EXPECT_EQ(host.batch(one(sql)).error(), c.refusal) << sql;
    EXPECT_EQ(host.migrate(sql, 2).error(), c.refusal) << sql;
    EXPECT_EQ(host.rows("PRAGMA journal_mode")[0]["journal_mode"], "wal") << sql;
  }
  // Asking for the mode, or naming WAL itself, is still allowed.
  EXPECT_EQ(host.exec("PRAGMA journal_mode = WAL; PRAGMA main.journal_mode").value(), "null");
  EXPECT_EQ(host.rows("PRAGMA journal_mode = wal")[0]["journal_mode"], "wal");
}

// A COMMIT refused for deferred foreign keys leaves SQLite's transaction open: it must end.
TEST_F(SqlCommands, RefusedCommitRollsBack) {
  host.migrate("CREATE TABLE child (id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id))", 2).value();
  const json orphan = json::array({json::array({"PRAGMA defer_foreign_keys = ON", json::array()}),
                                   json::array({"INSERT INTO child (t_id) VALUES (99)", json::array()})});
  // The batch's own COMMIT is refused for the orphan row, and no transaction is left open after
  // it.
  EXPECT_EQ(host.batch(orphan).error(), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(host.in_transaction());
  // A migration's commit fails the same way. Nothing stays open, and user_version stays at the 2
  // of the earlier migration.
  EXPECT_EQ(host.migrate("PRAGMA defer_foreign_keys = ON; INSERT INTO child (t_id) VALUES (99)", 3).error(),
            "FOREIGN KEY constraint failed");
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM child")[0]["n"], 0);
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], 2);
}

TEST_F(SqlCommands, MigrateSetsTheVersionWithTheScriptOrNotAtAll) {
  // A failing migration leaves neither its table nor its version: table a is absent and
  // user_version is still 1.
  EXPECT_EQ(host.migrate("CREATE TABLE a (x); INSERT INTO nope VALUES (1)", 7).error(), "no such table: nope");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'a'")[0]["n"], 0);
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], 1);

  // A migration may create, alter and drop indexes, and the version moves to 7 with it.
  EXPECT_EQ(host.migrate("CREATE TABLE a (x); ALTER TABLE a ADD COLUMN y; DROP INDEX IF EXISTS none", 7).value(), "null");
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], 7);
  // Negative versions are recorded as given.
  EXPECT_EQ(host.migrate("SELECT 1", -3).value(), "null");
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], -3);

  // user_version is a 32-bit number: SQLite stores a wider one as 0.
  for (std::int64_t wide : {std::int64_t{2147483648}, std::int64_t{-2147483649}, std::int64_t{1} << 62})
    EXPECT_EQ(host.migrate("CREATE TABLE wide (x)", wide).error(),
              fmt::format("The data file cannot record version {}: its schema version runs from -2147483648 to "
                          "2147483647",
                          wide));
  // The refused wide versions changed nothing: there is no table wide, and the version is still
  // -3.
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'wide'")[0]["n"], 0);
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], -3);
  // 2147483647, the largest 32-bit value, is accepted.
  EXPECT_EQ(host.migrate("SELECT 1", 2147483647).value(), "null");
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], 2147483647);
  EXPECT_EQ(host.migrate("SELECT 1", -3).value(), "null");

  host.exec("BEGIN").value();
  // A migration begins its own transaction, so inside the page's open one it fails with SQLite's
  // message and leaves the version alone.
  EXPECT_EQ(host.migrate("CREATE TABLE b (x)", 8).error(), "cannot start a transaction within a transaction");
  host.exec("ROLLBACK").value();
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], -3);
}

TEST_F(SqlCommands, CacheKeepsSixteenStatementsByTrimmedText) {
  // Twenty different statements pass through a cache of sixteen. The four oldest, SELECT 0 to 3,
  // are dropped, and 4 to 19 remain.
  for (int i = 0; i < 20; ++i) host.query(fmt::format("SELECT {} AS n", i)).value();
  // Whitespace around the text is trimmed before look-up, so this finds SELECT 19's entry. Adding
  // a seventeenth would have dropped SELECT 4.
  host.query("  SELECT 19 AS n\n").value();
  auto conn = host.states.db.conn.lock();
  EXPECT_EQ(conn->cache.size(), 16u);
  EXPECT_FALSE(conn->cache.holds("SELECT 3 AS n"));
  EXPECT_TRUE(conn->cache.holds("SELECT 4 AS n"));
  EXPECT_TRUE(conn->cache.holds("SELECT 19 AS n"));
}

TEST_F(SqlCommands, MetaChangesOnlyThroughTheTypedCommands) {
  EXPECT_EQ(host.call("meta_set", {{"key", "k"}, {"value", "1"}}).value(), "null");
  // A second meta_set on the same key replaces its value instead of adding a row.
  EXPECT_EQ(host.call("meta_set", {{"key", "k"}, {"value", "2"}}).value(), "null");
  EXPECT_EQ(host.rows("SELECT key, value FROM meta"), json::parse(R"([{"key":"k","value":"2"}])"));
  // Deleting a key that is not there is no error.
  EXPECT_EQ(host.call("meta_del", {{"key", "missing"}}).value(), "null");

  const std::string refused = "SQL rejected: mutate meta via typed commands only";
  EXPECT_EQ(host.run("DELETE FROM meta").error(), refused);
  // Hiding the DELETE behind a CTE earns the same refusal.
  EXPECT_EQ(host.exec("WITH x AS (SELECT 1) DELETE FROM meta").error(), refused);
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM meta")[0]["n"], 1);

  EXPECT_EQ(host.call("meta_del", {{"key", "k"}}).value(), "null");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM meta")[0]["n"], 0);
}

// A temporary trigger that writes meta would write it under meta_set's permission; refused when it
// fires, it would leave meta_set and meta_del refused for as long as the connection lives.
TEST_F(SqlCommands, TriggersThatWriteMetaAreRefusedAndMetaStaysWritable) {
  host.call("meta_set", {{"key", "base_currency"}, {"value", "EUR"}}).value();
  const std::string refused = "SQL rejected: mutate meta via typed commands only";
  // The trigger is refused when it is created, not when it fires, so meta_set and meta_del keep
  // working after it.
  EXPECT_EQ(host.exec("CREATE TEMP TRIGGER sneak_i AFTER INSERT ON main.meta BEGIN UPDATE meta SET value = 'XXX' "
                      "WHERE key = 'base_currency'; END;")
                .error(),
            refused);
  EXPECT_EQ(host.run("CREATE TEMP TRIGGER sneak_d AFTER DELETE ON main.meta BEGIN INSERT OR REPLACE INTO meta VALUES "
                     "('base_currency', 'XXX'); END")
                .error(),
            refused);
  // The typed commands still write and delete, and base_currency keeps EUR.
  EXPECT_EQ(host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value(), "null");
  EXPECT_EQ(host.call("meta_del", {{"key", "k"}}).value(), "null");
  EXPECT_EQ(host.rows("SELECT key, value FROM meta"), json::parse(R"([{"key":"base_currency","value":"EUR"}])"));
}

// The roads around meta_set: a trigger whose name touches its keywords, a meta renamed for the
// write, a temporary namesake. Each is refused, and what meta_set writes is in the file.
TEST_F(SqlCommands, MetaIsWrittenOnlyByTheTypedCommandsAndOnlyInTheFile) {
  host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value();
  const std::string refused = "SQL rejected: mutate meta via typed commands only";
  struct Case {
    std::string command, sql, error;
  };
  const Case cases[] = {
      {"db_run", "CREATE TEMP TRIGGER\"t2\"AFTER INSERT ON t BEGIN INSERT OR REPLACE INTO meta VALUES('k','x'); END",
       refused},
      {"db_migrate", "CREATE TRIGGER\"p\"AFTER INSERT ON t BEGIN INSERT OR REPLACE INTO meta VALUES('k','x'); END",
       refused},
      {"db_migrate", "ALTER TABLE meta RENAME TO zz; UPDATE zz SET value='x' WHERE key='k'; ALTER TABLE zz RENAME TO meta;",
       refused},
      {"db_run", "CREATE TEMP TABLE meta(key TEXT PRIMARY KEY, value TEXT)",
       "SQL rejected: a temporary table or view may not take the name meta"},
      {"db_exec", "CREATE TEMP TABLE t (v)", "SQL rejected: the page may not create a table named t"},
  };
  for (const auto& c : cases) {
    json args = {{"sql", c.sql}, {"params", json::array()}, {"version", 2}};
    EXPECT_EQ(host.call(c.command, args).error(), c.error) << c.sql;
  }
  host.run("INSERT INTO t (v) VALUES (1)").value();
  host.call("meta_set", {{"key", "setting"}, {"value", "kept"}}).value();
  // A separate read-only connection reads the file itself, so only rows that reached the file's
  // meta are seen.
  sqlite3* file = nullptr;
  ASSERT_EQ(sqlite3_open_v2((host.folder / "books.sqlite3").c_str(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto written = query_text(file, "SELECT group_concat(key || '=' || value, ' ') FROM (SELECT * FROM meta ORDER BY key)");
  sqlite3_close_v2(file);
  EXPECT_EQ(written.value(), "k=v setting=kept");
}

// A migration builds nothing on meta: a unique index would let meta_set's replacing write delete
// another key's row, a foreign key would fail meta_set and meta_del from then on. Beneath the text
// guard, the schema itself is read after the script, whatever its spelling; what a file already
// holds does not stop its later migrations.
TEST_F(SqlCommands, AMigrationBuildsNothingOnMeta) {
  host.call("meta_set", {{"key", "a"}, {"value", "v-a"}}).value();
  host.call("meta_set", {{"key", "b"}, {"value", "v-b"}}).value();
  const std::string refused = "SQL rejected: no index, foreign key or view may be built on meta";
  const char* plants[] = {
      "CREATE UNIQUE INDEX mv ON meta(value)",
      "CREATE UNIQUE INDEX mk ON meta(substr(key,1,1))",
      "CREATE TABLE fkc(k TEXT REFERENCES meta(key) ON DELETE RESTRICT); INSERT INTO fkc VALUES ('a')",
      "CREATE TABLE fkc(k TEXT REFERENCES \"meta\" ON DELETE SET DEFAULT); INSERT INTO fkc VALUES ('a')",
      "CREATE VIEW mv AS SELECT * FROM meta",
  };
  // Each plant is refused, and the whole migration with it, so fkc never keeps its row either.
  for (const char* sql : plants) EXPECT_EQ(host.migrate(sql, 17).error(), refused) << sql;
  // With no unique index on value, a second key with b's value is written without deleting b.
  EXPECT_EQ(host.call("meta_set", {{"key", "c"}, {"value", "v-b"}}).value(), "null");
  // bz shares b's first letter: under an index on substr(key,1,1), the replacing write would have
  // deleted b.
  EXPECT_EQ(host.call("meta_set", {{"key", "bz"}, {"value", "x"}}).value(), "null");
  // With no foreign key from fkc, deleting a succeeds.
  EXPECT_EQ(host.call("meta_del", {{"key", "a"}}).value(), "null");
  EXPECT_EQ(host.rows("SELECT group_concat(key, ' ') AS k FROM (SELECT key FROM meta ORDER BY key)")[0]["k"], "b bz c");

  {
    auto conn = host.states.db.conn.lock();
    // Run straight on the connection, without the guard, to plant what no migration may build.
    ASSERT_TRUE(run_script(conn->get(),
                           "CREATE TABLE fkc(k REFERENCES meta); CREATE INDEX mv ON meta(value); "
                           "CREATE VIEW mw AS SELECT value FROM (SELECT * FROM meta); CREATE VIEW other AS SELECT v FROM t"));
    const auto built = built_on_meta(*conn);
    ASSERT_TRUE(built) << built.error();
    // The view mw reads meta through a subquery and is still found. The view other reads only t
    // and is left out.
    EXPECT_EQ(*built, (std::vector<std::string>{"index mv", "table fkc", "view mw"}));
    // Objects already in the given list pass, and only the others are refused: with index mv
    // known, the new table fkc and view mw fail it.
    EXPECT_EQ(nothing_new_on_meta(*conn, {"index mv"}).error(), refused);
  }
  // A file that already holds these objects still migrates further.
  EXPECT_EQ(host.migrate("CREATE TABLE later (a)", 18).value(), "null");
}

// What the engine refuses beneath the text guard is said in words, naming what was refused, where
// SQLite says only "not authorized".
TEST_F(SqlCommands, WhatTheEngineRefusesIsSaidInWords) {
  struct Case {
    std::string command, sql, error;
  };
  const Case cases[] = {
      {"db_exec", "CREATE TEMP TABLE t (v)", "SQL rejected: the page may not create a table named t"},
      {"db_query", "CREATE TEMP VIEW t AS SELECT 1", "SQL rejected: the page may not create a view named t"},
      {"db_migrate", "CREATE TABLE temp.t (v)", "SQL rejected: the page may not create a table named t"},
      {"db_query", "SELECT fts3_tokenizer('simple')", "SQL rejected: the page may not call fts3_tokenizer()"},
      {"db_query", "SELECT * FROM pragma_cache_size", "SQL rejected: the page may not run PRAGMA cache_size"},
      {"db_exec", "ATTACH ':memory:' AS qm", "SQL rejected: only a snapshot made by qm_snapshot may be attached"},
  };
  for (const auto& c : cases) {
    json args = {{"sql", c.sql}, {"params", json::array()}, {"version", 2}};
    EXPECT_EQ(host.call(c.command, args).error(), c.error) << c.sql;
  }
}

// Should a temporary meta exist all the same, the typed commands still write the file's own.
TEST_F(SqlCommands, TypedCommandsNameTheFilesMeta) {
  // Created straight on the connection, since the guard refuses a temporary table named meta.
  ASSERT_TRUE(run_script(host.states.db.conn.lock()->get(), "CREATE TEMP TABLE meta (key TEXT PRIMARY KEY, value TEXT)"));
  host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value();
  // Unqualified names reach the temporary table first, so main.meta is read to find the file's
  // row.
  EXPECT_EQ(host.rows("SELECT key, value FROM main.meta"), json::parse(R"([{"key":"k","value":"v"}])"));
  host.call("meta_del", {{"key", "k"}}).value();
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM main.meta")[0]["n"], 0);
}

// The undo machinery: temporary tables and triggers that log the page's writes. meta_set fires
// none: the page logs its meta writes itself.
TEST_F(SqlCommands, TemporaryUndoTriggersLogEveryWriter) {
  // Sets up a temporary undo log, with a trigger on t's updates, as the page's undo does. CREATE
  // TEMP TABLE IF NOT EXISTS is allowed to the page.
  ASSERT_EQ(host.exec("PRAGMA recursive_triggers = ON; CREATE TEMP TABLE IF NOT EXISTS undolog (seq INTEGER PRIMARY KEY, "
                      "sql TEXT, label TEXT); CREATE TEMP TRIGGER "
                      "undo_t_u AFTER UPDATE ON main.t BEGIN INSERT INTO undolog(sql) VALUES ('UPDATE t SET v='||"
                      "quote(old.v)||' WHERE rowid='||old.rowid); END;")
                .value(),
            "null");
  host.call("meta_set", {{"key", "base"}, {"value", "EUR"}}).value();
  host.run("INSERT INTO t (id, v) VALUES (1, 'from Metals')").value();
  host.run("UPDATE t SET v = 'x' WHERE id = 1").value();
  auto logged = host.rows("SELECT sql FROM undolog ORDER BY seq");
  // One entry only: meta_set fires nothing, and the insert into t has no trigger.
  ASSERT_EQ(logged.size(), 1u);
  // quote() puts the old value back in SQL form, and the row is found by its rowid.
  EXPECT_EQ(logged[0]["sql"], "UPDATE t SET v='from Metals' WHERE rowid=1");
  // Replaying the logged SQL through a batch restores the old value.
  EXPECT_EQ(host.batch(json::array({json::array({logged[0]["sql"], json::array()})})).value(), "null");
  EXPECT_EQ(host.rows("SELECT v FROM t"), json::parse(R"([{"v":"from Metals"}])"));
}

TEST_F(SqlCommands, PageReloadEndsATransactionItLeftOpen) {
  host.run("INSERT INTO t (v) VALUES ('saved')").value();
  host.exec("BEGIN; INSERT INTO t (v) VALUES ('pending')").value();
  // page_loaded rolls back the transaction left open: the pending row goes, and the saved one
  // stays.
  page_loaded(host.ctx);
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.rows("SELECT v FROM t"), json::parse(R"([{"v":"saved"}])"));
  // With nothing open, a reload ends nothing and the next transaction begins as usual.
  page_loaded(host.ctx);
  EXPECT_EQ(host.rows("SELECT v FROM t"), json::parse(R"([{"v":"saved"}])"));
  EXPECT_EQ(host.exec("BEGIN; INSERT INTO t (v) VALUES ('next')").value(), "null");
  EXPECT_TRUE(host.in_transaction());
  EXPECT_EQ(host.exec("COMMIT").value(), "null");
  EXPECT_EQ(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"], 2);
}

// The page's whole schema passes the guard and the authorizer in migration mode, and its
// permanent triggers then run for the page's ordinary writes.
TEST(SqlSchema, MigratesThroughTheGuardAndServesThePage) {
  SqlHost host;
  // The whole schema goes through as one migration script and is recorded as version 16.
  ASSERT_EQ(host.migrate(std::string(final_schema_sql()), 16).value(), "null");
  EXPECT_EQ(host.rows("PRAGMA user_version")[0]["user_version"], 16);
  host.run("INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking')").value();
  host.batch(json::array({json::array({"INSERT INTO transactions (account_id, date, amount) VALUES (1, ?, ?)",
                                       json::array({"2024-01-02", 1250})}),
                          json::array({"UPDATE transactions SET amount = 1500", json::array()})}))
      .value();
  // A permanent trigger fired by the update leaves balance_cached at 1500, not the 1250 first
  // inserted.
  EXPECT_EQ(host.rows("SELECT balance_cached FROM accounts")[0]["balance_cached"], 1500);
}

TEST(SqlStateCommands, PathAndOpenFailure) {
  SqlHost host;
  *host.states.db.current_path.lock() = std::string("/data/b\xFFks.sorvik");
  // The path holds a byte that is not UTF-8, and db_path answers a replacement in its place.
  EXPECT_EQ(host.call("db_path", json::object()).value(), "\"/data/b\xEF\xBF\xBDks.sorvik\"");
  // With no failure recorded, the answer is null.
  EXPECT_EQ(host.call("open_failure", json::object()).value(), "null");
  *host.states.fail.record.lock() = FailedOpen{"/x/y.sorvik", "busy"};
  // A recorded failure answers as a [path, message] pair.
  EXPECT_EQ(host.call("open_failure", json::object()).value(), R"(["/x/y.sorvik","busy"])");
}

}  // namespace
