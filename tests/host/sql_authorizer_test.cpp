// The authorizer on its own, beneath the text guard: statements go straight to SQLite under
// each policy, as if a text had slipped past the guard.
#include <gtest/gtest.h>

#include "base/statement.h"
#include "sql_guard/page_guard.h"
#include "sql_host.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kPage = StatementPolicy::page;
constexpr auto kMigration = StatementPolicy::migration;
constexpr auto kMeta = StatementPolicy::meta_write;
constexpr auto kHost = StatementPolicy::host;
constexpr auto kSnapshot = StatementPolicy::snapshot_attach;

struct Case {
  StatementPolicy policy;
  std::string sql;
  bool allowed;
};

struct Authorizer : ::testing::Test {
  SqlHost host;
  void SetUp() override {
    auto conn = host.states.db.conn.lock();
    ASSERT_TRUE(run_script(conn->get(),
                           "CREATE TABLE t (id INTEGER PRIMARY KEY, v); CREATE TABLE meta (key TEXT PRIMARY KEY, value); "
                           "CREATE INDEX t_v ON t (v); CREATE TEMP TABLE undolog (seq INTEGER PRIMARY KEY, sql TEXT);"));
    PolicyScope migrated(*conn, kMigration);  // the guard learns the tables' names as after a migration
    PolicyScope typed(*conn, kMeta);
    ASSERT_TRUE(run_script(conn->get(), "INSERT INTO meta VALUES ('k', 'v')"));
  }
  std::string outcome(StatementPolicy policy, const std::string& sql) {
    auto conn = host.states.db.conn.lock();
    PolicyScope scope(*conn, policy);
    auto done = run_script(conn->get(), "SAVEPOINT probe; " + sql, conn->guard.get());
    run_script(conn->get(), "ROLLBACK TO probe; RELEASE probe");
    return done ? "ok" : done.error();
  }
};

TEST_F(Authorizer, EnforcesThePolicyOnWhatSqliteCompiles) {
  const Case cases[] = {
      {kPage, "INSERT INTO t (v) VALUES ('x'); UPDATE t SET v = 1; DELETE FROM t", true},
      {kPage, "SELECT * FROM meta", true},
      {kPage, "CREATE TEMP TABLE scratch (a); INSERT INTO scratch VALUES (1); CREATE TEMP VIEW w AS SELECT 1", true},
      {kPage, "CREATE TEMP TRIGGER undo_t_i AFTER INSERT ON main.t BEGIN INSERT INTO undolog(sql) VALUES ('x'); END; "
              "INSERT INTO t (v) VALUES (1)",
       true},
      {kPage, "PRAGMA foreign_keys = ON; PRAGMA main.user_version; PRAGMA table_info(t); PRAGMA journal_mode(wal)", true},
      {kPage, "DELETE FROM meta", false},
      {kPage, "WITH x AS (SELECT 1) DELETE FROM main.\"meta\"", false},
      {kPage, "INSERT OR REPLACE INTO meta VALUES ('k', 'w')", false},
      {kPage, "CREATE TEMP TRIGGER sneak AFTER INSERT ON main.t BEGIN DELETE FROM meta; END; INSERT INTO t (v) VALUES (1)",
       false},
      {kPage, "CREATE TABLE x (a)", false},
      {kPage, "CREATE INDEX t_id ON t (id)", false},
      {kPage, "CREATE VIEW w AS SELECT 1", false},
      {kPage, "ALTER TABLE t ADD COLUMN c", false},
      {kPage, "DROP TABLE t", false},
      {kPage, "DROP INDEX t_v", false},
      {kPage, "UPDATE sqlite_master SET sql = '' WHERE name = 't'", false},
      {kPage, "PRAGMA journal_mode(OFF)", false},
      {kPage, "PRAGMA journal_mode = 'off'", false},
      {kPage, "PRAGMA writable_schema = 1", false},
      {kPage, "PRAGMA cache_size = 5", false},
      {kPage, "SELECT * FROM pragma_journal_mode('off')", false},
      {kPage, "SELECT load_extension('x')", false},
      {kPage, "SELECT fts3_tokenizer('simple', x'0102030405060708')", false},
      {kPage, "REINDEX", false},
      {kPage, "VACUUM INTO '/tmp/bramloft-vacuum-test'", false},
      {kPage, "ANALYZE", false},
      {kPage, "DETACH other", false},
      {kMeta, "INSERT OR REPLACE INTO meta VALUES ('k', 'w'); DELETE FROM meta", true},
      {kMeta, "CREATE TEMP TRIGGER undo_meta_i AFTER INSERT ON main.meta BEGIN INSERT INTO undolog(sql) VALUES ('x'); "
              "END; INSERT OR REPLACE INTO meta VALUES ('k', 'w')",
       false},
      // A trigger fired by the typed commands' writes does not write meta under their permission.
      {kMeta, "CREATE TEMP TRIGGER sneak AFTER INSERT ON main.meta BEGIN UPDATE meta SET value = 'x'; END; "
              "INSERT OR REPLACE INTO meta VALUES ('k', 'w')",
       false},
      {kMeta, "CREATE TEMP TRIGGER sneak AFTER DELETE ON main.meta BEGIN INSERT INTO meta VALUES ('z', 'z'); END; "
              "DELETE FROM meta",
       false},
      {kMeta, "DROP TABLE t", false},
      {kMigration, "CREATE TABLE x (a); CREATE INDEX x_a ON x (a); ALTER TABLE t ADD COLUMN c; DROP INDEX t_v", true},
      {kMigration, "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET v = 1; END; CREATE VIEW w AS SELECT 1", true},
      {kMigration, "DROP TABLE t", false},
      {kMigration, "ALTER TABLE meta RENAME TO zz", false},
      {kMigration, "ALTER TABLE main.meta ADD COLUMN c REFERENCES t ON DELETE SET NULL", false},
      // No temporary table or view takes the name of one of the data file's, nor the other way round.
      {kPage, "CREATE TEMP TABLE T (a)", false},
      {kPage, "CREATE TEMP VIEW meta AS SELECT 1", false},
      {kMigration, "CREATE TABLE temp.t (a)", false},
      {kMigration, "CREATE TABLE x (a); CREATE TEMP TABLE x (a)", false},
      {kMigration, "CREATE VIEW undolog AS SELECT 1", false},
      {kPage, "CREATE TEMP TABLE IF NOT EXISTS undolog (seq INTEGER PRIMARY KEY, sql TEXT)", true},
      {kMigration, "DELETE FROM meta", false},
      {kHost, "PRAGMA cache_size = 5; DROP INDEX t_v", true},
      // The host writes no meta, nor does a trigger its own writes fire, whoever planted it.
      {kHost, "DELETE FROM meta", false},
      {kHost, "CREATE TEMP TRIGGER sneak AFTER INSERT ON main.t BEGIN INSERT OR REPLACE INTO 'meta' VALUES ('k', new.v); "
              "END; INSERT INTO t (v) VALUES (1)",
       false},
      // No trigger on meta, whatever it does and whenever it runs.
      {kPage, "CREATE TEMP TRIGGER w AFTER INSERT ON main.meta BEGIN INSERT INTO undolog(sql) VALUES ('x'); END", false},
      {kPage, "CREATE TEMP TRIGGER w BEFORE INSERT ON main.meta BEGIN SELECT RAISE(IGNORE); END", false},
      {kPage, "CREATE TEMP TRIGGER w AFTER INSERT ON main.meta BEGIN SELECT RAISE(ABORT, 'x'); END", false},
      {kMigration, "CREATE TRIGGER w AFTER INSERT ON meta BEGIN SELECT 1; END", false},
      // Nor an index on meta, in any spelling.
      {kMigration, "CREATE UNIQUE INDEX mv ON meta(value)", false},
      {kMigration, "CREATE UNIQUE INDEX mk ON \"Meta\"(substr(key, 1, 1))", false},
      {kMigration, "CREATE INDEX t_vv ON t (v, id)", true},
      // The page may read the busy timeout but not set it.
      {kPage, "PRAGMA busy_timeout", true},
      {kPage, "PRAGMA busy_timeout = 2000000000", false},
      {kPage, "SELECT * FROM pragma_busy_timeout(2000000000)", false},
      // A call that compares every key of one object with every key of another runs for minutes in one step.
      {kPage, "SELECT json_patch('{\"a\":1}', '{\"b\":2}')", false},
      {kHost, "SELECT json_patch('{\"a\":1}', '{\"b\":2}')", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(c.policy, c.sql) == "ok", c.allowed) << c.sql << ": " << outcome(c.policy, c.sql);
}

TEST_F(Authorizer, OnlyQmIsReachableAmongAttachedSchemas) {
  EXPECT_EQ(outcome(kSnapshot, "ATTACH ':memory:' AS qm"), "ok");
  EXPECT_EQ(outcome(kPage, "CREATE TEMP TABLE c AS SELECT * FROM qm.sqlite_master"), "ok");
  EXPECT_EQ(outcome(kHost, "ATTACH ':memory:' AS other"), "ok");  // as the import attaches its shards
  EXPECT_NE(outcome(kPage, "SELECT * FROM other.sqlite_master"), "ok");
  EXPECT_NE(outcome(kPage, "VACUUM"), "ok");
  EXPECT_EQ(outcome(kHost, "DETACH other; DETACH qm"), "ok");
}

// SQLite shows the authorizer an ATTACH's file but not its name; the name is read from the
// statement the engine compiles, wherever the text guard thought it stood. Only a statement the
// command has checked and granted the snapshot policy attaches at all.
TEST_F(Authorizer, AttachesOnlyUnderTheNameQm) {
  const fs::path attached = host.folder / "attached.sqlite3";
  const std::string file = "'" + attached.string() + "'";
  const Case cases[] = {
      {kSnapshot, "ATTACH DATABASE " + file + " AS qm; DETACH qm", true},
      {kPage, "ATTACH DATABASE " + file + " AS qm", false},
      {kSnapshot, "ATTACH " + file + " AS other", false},
      {kSnapshot, "SELECT 1; ATTACH " + file + " AS qmx", false},
      {kPage, "SELECT 1; ATTACH " + file + " AS qmx", false},
      {kPage, "ATTACH " + file + " AS \"other\" -- AS qm", false},
      {kPage, "SELECT $a('); ATTACH " + file + " AS other; SELECT (')", false},
      {kMigration, "ATTACH " + file + " AS other", false},
      {kMeta, "ATTACH " + file + " AS other", false},
  };
  for (const auto& c : cases) {
    fs::remove(attached);
    EXPECT_EQ(outcome(c.policy, c.sql) == "ok", c.allowed) << c.sql << ": " << outcome(c.policy, c.sql);
    if (!c.allowed) {
      EXPECT_FALSE(fs::exists(attached)) << c.sql;
    }
  }
}

// Debian's SQLite has the two-argument fts3_tokenizer() on; with it off, even the host cannot plant a pointer.
TEST_F(Authorizer, EngineSettingsHoldForEveryPolicy) {
  EXPECT_NE(outcome(kHost, "SELECT fts3_tokenizer('evil', x'0102030405060708')"), "ok");
  EXPECT_NE(outcome(kHost, "SELECT load_extension('libm.so.6')"), "ok");
  EXPECT_NE(outcome(kHost, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'x' WHERE name = 't'"), "ok");
}

// The authorizer judges at preparation, so a statement prepared for the host is not the page's.
TEST_F(Authorizer, CachedStatementsAreNotSharedAcrossPolicies) {
  auto conn = host.states.db.conn.lock();
  {
    PolicyScope typed(*conn, kMeta);
    ASSERT_TRUE(conn->cache.take(conn->get(), "DELETE FROM meta", *conn->guard));
  }
  PolicyScope scope(*conn, kPage);
  auto again = conn->cache.take(conn->get(), "DELETE FROM meta", *conn->guard);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "not authorized");
}

}  // namespace
