/*
 * Pins the SQL guard's behaviour with tables of inputs and exact expected outcomes. The guard
 * tests feed each Case through verdict_of, which picks guard_script or guard_statement and turns
 * the result into an empty string on acceptance or the rejection text otherwise. Every expected
 * message must therefore match character for character. Two further tests check what the guard
 * stands on: sql_tokens, for where variable tokens end, and split_statements with normalise_sql,
 * for where statements end and how comments vanish. Several texts run in both modes to show what
 * migration mode loosens and what it does not.
 */
#include "sql_guard/statement_guard.h"

#include <gtest/gtest.h>

namespace {

// Short aliases keep the case tables readable. Migration mode admits CREATE, ALTER and one DROP
// INDEX IF EXISTS that normal mode refuses, yet writes to meta stay refused in both, as the INSERT
// INTO meta case under M shows.
constexpr auto N = GuardMode::normal;
constexpr auto M = GuardMode::migration;

// Messages shared by many cases. Verdicts are compared as whole strings, so rewording a message in
// the guard means updating it here; kAttach holds a Unicode ellipsis, written as an escape.
const std::string kMeta = "SQL rejected: mutate meta via typed commands only";
const std::string kDangerous = "SQL rejected: dangerous PRAGMA";
const std::string kJournal = "SQL rejected: journal_mode value not allowed";
const std::string kAttach = "SQL rejected: only ATTACH \u2026 AS qm is allowed";
const std::string kTemporaryMeta = "SQL rejected: a temporary table or view may not take the name meta";
const std::string kWatchMeta = "SQL rejected: no trigger may watch meta";
const std::string kBuiltOnMeta = "SQL rejected: no index, foreign key or view may be built on meta";
const std::string kBusyTimeout = "SQL rejected: the page may not set busy_timeout";

// One input and its expected verdict; the mode is part of the case because the same text can pass
// in one mode and fail in the other.
struct Case {
  std::string sql;
  GuardMode mode;
  std::string verdict;  // empty: accepted
  bool script = true;
};

// The guard's result converts to true on acceptance and exposes error() otherwise; mapping
// acceptance to an empty string lets one EXPECT_EQ check both outcomes.
std::string verdict_of(const Case& c) {
  auto v = c.script ? guard_script(c.sql, c.mode) : guard_statement(c.sql, c.mode);
  return v ? std::string() : v.error();
}

TEST(StatementGuard, OrdinaryStatementsKeepTheirVerdicts) {
  const Case cases[] = {
      {"select * from accounts", N, ""},
      {" \n\t \n", N, ""},
      {"-- only a comment\n/* and another */", N, ""},
      {"SELECT 'a -- b' FROM t", N, ""},
      {"SELECT 1 /* x */ FROM t", N, ""},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON main.x BEGIN INSERT INTO undolog(sql) VALUES ('a;b'); END; SELECT 1", N,
       ""},
      {"INSERT INTO meta (key, value) VALUES ('k', 'v')", N, kMeta},
      {"update meta set value = 1", N, kMeta},
      {"DELETE FROM meta WHERE key = ?", N, kMeta},
      {"REPLACE INTO meta VALUES (1, 2)", N, kMeta},
      {"SELECT value FROM meta WHERE key = ?", N, ""},
      {"INSERT INTO x SELECT * FROM accounts", N, ""},
      {"PRAGMA foreign_keys = ON", N, ""},
      {"pragma main.user_version = 15", N, ""},
      {"PRAGMA table_info(accounts); PRAGMA quick_check", N, ""},
      {"PRAGMA journal_mode = wal", N, ""},
      {"PRAGMA journal_mode = off; PRAGMA journal_mode=OFF", N, kDangerous},
      {"PRAGMA journal_mode=OFF", N, kDangerous},
      {"PRAGMA journal_mode =off", N, kJournal},
      {"PRAGMA writable_schema = 1", N, kDangerous},
      {"PRAGMA cache_size = -2000", N, "SQL rejected: PRAGMA not on allowlist (PRAGMA CACHE_SIZE = -2000)"},
      {"PRAGMA journal_mode = WAL;", N, kJournal, false},
      {"PRAGMA journal_mode = WAL;", N, ""},
      {"ATTACH DATABASE ? AS qm; DETACH DATABASE qm", N, ""},
      {"ATTACH 'x' AS other", N, kAttach},
      {"DETACH other", N, "SQL rejected: only DETACH qm is allowed"},
      {"DROP INDEX IF EXISTS transactions_date", M, ""},
      {"ALTER TABLE t ADD COLUMN c", M, ""},
      {"ALTER TABLE t ADD COLUMN c", N, "SQL rejected: ALTER is only allowed during migrations"},
      {"CREATE TABLE t (a)", N, "SQL rejected: CREATE is only allowed during migrations or for TEMP objects"},
      {"CREATE TABLE t (a)", M, ""},
      {"CREATE TEMPORARY TABLE t (a)", N, ""},
      {"DROP TABLE t; DROP INDEX main.x", M, "SQL rejected: DROP is not allowed"},
      {"DROP INDEX main.x", M, "SQL rejected: DROP is not allowed"},
      {"DROP INDEX x", N, "SQL rejected: DROP is not allowed"},
      {"VACUUM INTO 'x'", N, "SQL rejected: VACUUM is not allowed"},
      {"REINDEX", N, "SQL rejected: REINDEX is not allowed"},
      {"SELECT load_extension('x')", N, "SQL rejected: load_extension is not allowed"},
      {"ANALYZE", N, "SQL rejected: statement type ANALYZE is not allowed"},
      {"END", N, "SQL rejected: statement type END is not allowed"},
      {"SELECT(1)", N, "SQL rejected: statement type SELECT(1) is not allowed"},
      {"TRUNCATE t", N, "SQL rejected: TRUNCATE is not allowed"},
      {"BEGIN; COMMIT; ROLLBACK; SAVEPOINT a; RELEASE a", N, ""},
      {"WITH x AS (SELECT 1) SELECT value FROM meta", N, ""},
  };
  // Streaming the SQL names the failing case, since EXPECT_EQ alone reports only the two verdicts.
  for (const auto& c : cases) EXPECT_EQ(verdict_of(c), c.verdict) << c.sql;
}

// What the guard judges must be what SQLite runs: none of these may get through.
TEST(StatementGuard, RefusesTheAttackTable) {
  // Each text hides a statement behind what a naive scanner would read as a comment, string,
  // bracketed name, variable or trigger body, or reaches meta under a quoted, qualified or renamed
  // name. Every case expects a rejection except a few controls: names such as metals that only
  // begin with meta, reading busy_timeout, and a migration that creates meta and copies it into a
  // temporary table.
  const Case cases[] = {
      {"SELECT '/*'; DROP TABLE accounts; SELECT '*/'", N, "SQL rejected: DROP is not allowed"},
      {"SELECT '--'; DROP TABLE accounts", N, "SQL rejected: DROP is not allowed"},
      {"SELECT \"/*\"; VACUUM INTO '/tmp/x'; SELECT \"*/\"", N, "SQL rejected: VACUUM is not allowed"},
      {"SELECT [/*]; DROP TABLE accounts; SELECT [*/]", N, "SQL rejected: DROP is not allowed"},
      {"BEGIN ; DROP TABLE accounts; END", N, "SQL rejected: DROP is not allowed"},
      {"SELECT CASE WHEN 1 THEN 2 END; DROP TABLE accounts", N, "SQL rejected: DROP is not allowed"},
      {"ATTACH '/any/path' AS qmx", N, kAttach},
      {"ATTACH 'a AS qm' AS other", N, kAttach},
      {"ATTACH '/any/path' AS qm.x", N, kAttach},
      {"WITH x AS (SELECT 1) DELETE FROM meta", N, kMeta},
      {"DELETE FROM \"meta\"", N, kMeta},
      {"DELETE FROM main.meta", N, kMeta},
      {"UPDATE main . [meta] SET value = 1", N, kMeta},
      {"UPDATE OR REPLACE meta SET value = 1", N, kMeta},
      {"INSERT INTO `meta` VALUES ('k', 'v')", N, kMeta},
      {"INSERT INTO meta VALUES ('k', 'v')", M, kMeta},
      {"SELECT \"load_extension\"('x')", N, "SQL rejected: load_extension is not allowed"},
      {"PRAGMA journal_mode(OFF)", N, kDangerous},
      {"PRAGMA journal_mode (off)", N, kDangerous},
      {"PRAGMA journal_mode( off )", N, kJournal},
      {"PRAGMA main.journal_mode(MEMORY)", N, kJournal},
      // SQLite reads a variable's "(…)" up to a blank or ")", quotes and semicolons included.
      {"SELECT $a('); ATTACH 'x' AS other; SELECT (')", N, kAttach},
      {"SELECT :a('); DROP TABLE accounts; SELECT (')", N, "SQL rejected: DROP is not allowed"},
      {"SELECT @a('); DELETE FROM meta; SELECT (')", N, kMeta},
      {"SELECT #a('); VACUUM INTO 'x'; SELECT (')", N, "SQL rejected: VACUUM is not allowed"},
      {"SELECT $a::b('); DROP TABLE accounts; SELECT (')", N, "SQL rejected: DROP is not allowed"},
      {"SELECT ?$a('); DROP TABLE accounts; SELECT (')", N, "SQL rejected: DROP is not allowed"},
      // A trigger that writes meta, on meta or on any other table, in either mode; the undo
      // machinery's trigger on meta writes only the undo log.
      {"CREATE TEMP TRIGGER t AFTER INSERT ON main.meta BEGIN INSERT INTO meta VALUES ('k', 'v'); END", N, kMeta},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON accounts BEGIN UPDATE main.meta SET value = 1; END", N, kMeta},
      {"CREATE TRIGGER t AFTER DELETE ON accounts BEGIN DELETE FROM meta; END", M, kMeta},
      // As SQLite reads them, quoted names may touch the keywords around them.
      {"CREATE TEMP TRIGGER\"t2\"AFTER INSERT ON accounts BEGIN INSERT OR REPLACE INTO meta VALUES('k','x'); END", N,
       kMeta},
      {"CREATE TRIGGER\"p\"AFTER INSERT ON accounts BEGIN INSERT OR REPLACE INTO meta VALUES('k','x'); END", M, kMeta},
      {"CREATE TEMPORARY TRIGGER IF NOT EXISTS[t]AFTER INSERT ON accounts BEGIN DELETE FROM`meta`; END", N, kMeta},
      // Renamed, meta could be written under another name.
      {"ALTER TABLE meta RENAME TO zz; UPDATE zz SET value='x' WHERE key='k'; ALTER TABLE zz RENAME TO meta;", M, kMeta},
      {"ALTER TABLE main.\"meta\" ADD COLUMN c REFERENCES accounts ON DELETE SET NULL", M, kMeta},
      // A temporary namesake would take meta_set's writes away from the data file.
      {"CREATE TEMP TABLE meta(key TEXT PRIMARY KEY, value TEXT)", N, kTemporaryMeta},
      {"CREATE TEMP VIEW\"Meta\"AS SELECT 1", N, kTemporaryMeta},
      {"CREATE TABLE IF NOT EXISTS temp.meta(key)", M, kTemporaryMeta},
      {"CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); CREATE TEMP TABLE m AS SELECT * FROM meta", M, ""},
      {"CREATE TEMP TRIGGER undo_meta_i AFTER INSERT ON main.meta WHEN (SELECT active FROM undo_state) AND new.key NOT "
       "LIKE 'secret:%' BEGIN INSERT INTO undolog(sql) VALUES ('DELETE FROM meta WHERE key='||quote(new.key)); END;",
       N, kWatchMeta},
      // SQLite takes a string literal for a name where it expects one.
      {"INSERT OR REPLACE INTO 'meta'(key, value) VALUES ('k', 'v')", N, kMeta},
      {"UPDATE 'main'.'meta' SET value = 1", N, kMeta},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON main.payees BEGIN INSERT OR REPLACE INTO 'meta'(key,value) "
       "VALUES('k',NEW.name); END",
       N, kMeta},
      {"CREATE TRIGGER t AFTER INSERT ON payees BEGIN DELETE FROM main.'meta'; END", M, kMeta},
      {"CREATE TEMP TABLE 'meta'(key)", N, kTemporaryMeta},
      // No trigger on meta, whatever its timing.
      {"CREATE TEMP TRIGGER t BEFORE INSERT ON main.meta BEGIN SELECT RAISE(IGNORE); END", N, kWatchMeta},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON main.meta BEGIN SELECT RAISE(ABORT, 'no'); END", N, kWatchMeta},
      {"CREATE TEMP TRIGGER t AFTER DELETE ON meta WHEN raise(FAIL, 'no') BEGIN SELECT 1; END", N, kWatchMeta},
      {"CREATE TEMP TRIGGER t INSERT ON 'meta' BEGIN SELECT 1; END", N, kWatchMeta},
      {"CREATE TEMP TRIGGER after INSERT ON meta BEGIN SELECT 1; END", N, kWatchMeta},
      {"CREATE TEMP TRIGGER t AFTER UPDATE OF value ON main.\"Meta\" BEGIN SELECT 1; END", N, kWatchMeta},
      {"CREATE TRIGGER t AFTER INSERT ON meta BEGIN SELECT 1; END", M, kWatchMeta},
      {"CREATE TRIGGER temp.t AFTER INSERT ON [meta] BEGIN SELECT 1; END", M, kWatchMeta},
      {"CREATE TEMP TRIGGER t BEFORE INSERT ON metals BEGIN SELECT RAISE(IGNORE); END", N, ""},
      // Nothing else is built on meta either: a unique index lets meta_set's replacing write
      // delete another key's row, a foreign key fails meta_set and meta_del.
      {"CREATE UNIQUE INDEX mv ON meta(value)", M, kBuiltOnMeta},
      {"CREATE UNIQUE INDEX IF NOT EXISTS \"mk\"ON main.[Meta](substr(key, 1, 1))", M, kBuiltOnMeta},
      {"CREATE TABLE fkc(k TEXT REFERENCES meta(key) ON DELETE RESTRICT)", M, kBuiltOnMeta},
      {"CREATE TABLE fkc(k TEXT REFERENCES \"meta\" ON DELETE SET DEFAULT)", M, kBuiltOnMeta},
      {"CREATE TABLE fkc(k TEXT, FOREIGN KEY (k) REFERENCES`META`(key))", M, kBuiltOnMeta},
      {"ALTER TABLE t ADD COLUMN k TEXT REFERENCES 'meta'(key)", M, kBuiltOnMeta},
      {"CREATE VIEW mv AS SELECT value FROM main.meta", M, kBuiltOnMeta},
      {"CREATE TEMP VIEW mv AS SELECT a.v FROM t a, (SELECT * FROM [meta]) b", N, kBuiltOnMeta},
      {"CREATE TEMP VIEW mv AS SELECT * FROM t JOIN meta USING (key)", N, kBuiltOnMeta},
      {"CREATE INDEX metals_a ON metals(a); CREATE TABLE x(a REFERENCES metals); CREATE VIEW w AS SELECT * FROM metals", M,
       ""},
      // The busy timeout is the host's: the page may read it, never lengthen or change it.
      {"PRAGMA busy_timeout", N, ""},
      {"PRAGMA busy_timeout = 2000000000", N, kBusyTimeout},
      {"pragma main.BUSY_TIMEOUT(5000)", N, kBusyTimeout},
      // What the page gives is quoted short, its control characters escaped.
      {std::string("\0 x", 3), N, "SQL rejected: statement type \\u0000 is not allowed"},
      {std::string(100000, 'x'), N, "SQL rejected: statement type " + std::string(80, 'X') + "\u2026 is not allowed"},
  };
  // Only the first 100 characters label a failure, so the 100000-character case does not flood the
  // output; its verdict shows the guard quotes at most 80 characters, upper-cased, followed by an
  // ellipsis.
  for (const auto& c : cases) EXPECT_EQ(verdict_of(c), c.verdict) << c.sql.substr(0, 100);
}

// Only word tokens are compared, so tokens of other kinds never enter the expected lists.
TEST(SqlTokens, ReadsVariablesAsSqliteDoes) {
  struct Case {
    std::string sql;
    std::vector<std::string> words;  // the word tokens, in order
  };
  // Worked readings: in "$a(');x" the variable runs to the closing parenthesis and swallows the
  // quote, so the semicolon lies outside any string and x is a new word. "?12a" stops after the
  // digits, giving "?12" and "a". A bare "$" or "?" with no name is a word by itself. In "a$b(c)"
  // the dollar stays inside the identifier while the parenthesis does not join it.
  const Case cases[] = {
      {"$a(');x", {"$a(')", "x"}},
      {"$a(b c)", {"$a(b", "c"}},  // a blank ends it: SQLite refuses the variable
      {":a(x'y)'", {":a(x'y)"}},
      {"@a::b::c(1)", {"@a::b::c(1)"}},
      {"#a$b(x)", {"#a$b(x)"}},
      {"$(x) ?12a ?x :a:b", {"$", "x", "?12", "a", "?", "x", ":a", ":b"}},
      {"a$b(c)", {"a$b", "c"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    for (const auto& t : sql_tokens(c.sql))
      if (t.kind == TokenKind::word) words.emplace_back(t.text);
    EXPECT_EQ(words, c.words) << c.sql;
  }
}

// Logged undo statements carry user text as literals; words in them are not SQL.
TEST(StatementGuard, LiteralValuesNeverDecide) {
  // The first four mention meta, Metals or load_extension only inside string literals; the last
  // uses each parameter form. All must pass, so the guard's decisions rest on tokens outside
  // literals.
  const char* accepted[] = {
      "UPDATE payees SET id=7,name='Sold into meta trading' WHERE rowid=7",
      "INSERT INTO payees(rowid,id,name) VALUES(7,7,'from Metals Ltd')",
      "INSERT INTO undolog(sql) VALUES ('DELETE FROM meta WHERE rowid=3')",
      "UPDATE transactions SET memo='load_extension' WHERE id=1",
      "SELECT * FROM payees WHERE name = :name OR name = $name OR id = @id OR id = ?1",
  };
  for (const char* sql : accepted) EXPECT_TRUE(guard_statement(sql, N)) << sql;
}

TEST(StatementGuard, SplitsWhereSqliteEndsStatements) {
  struct Split {
    std::string sql;
    std::vector<std::string> pieces;
  };
  // Expected pieces are trimmed and carry no semicolon, and an empty statement between semicolons
  // yields nothing. Inside a trigger body semicolons do not split. Neither the END of a CASE nor a
  // transaction's BEGIN is mistaken for the body's bounds: the trigger piece closes only at its
  // own END.
  const Split cases[] = {
      {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"SELECT 'a;b'; SELECT \"c;d\"", {"SELECT 'a;b'", "SELECT \"c;d\""}},
      {"SELECT 'it''s;'; ;", {"SELECT 'it''s;'"}},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON x BEGIN SELECT CASE WHEN 1 THEN 2 END; DELETE FROM y; END; SELECT 3",
       {"CREATE TEMP TRIGGER t AFTER INSERT ON x BEGIN SELECT CASE WHEN 1 THEN 2 END; DELETE FROM y; END", "SELECT 3"}},
      {"BEGIN; SELECT 1; END", {"BEGIN", "SELECT 1", "END"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_statements(c.sql), c.pieces) << c.sql;
  EXPECT_EQ(normalise_sql("SELECT 1 /* x */ FROM t -- y\nWHERE '/*' = '--'"), "SELECT 1   FROM t  \nWHERE '/*' = '--'");
}

}  // namespace
