#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/statement.h"
#include "commands/statement_limit.h"
#include "commands/step_limits.h"
#include "data_files/final_schema.h"
#include "sql_host.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Counts without end: no row ever passes its filter.
const std::string kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x < 0 LIMIT 1";
const std::string kEndlessInsert = "INSERT INTO t (v) " + kEndless;
// Runs well past the tests' limit, then ends.
const std::string kCountToFiveMillion =
    "SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000) SELECT x FROM c)";
const std::string kStopped = "This query ran longer than 0.1 seconds and was stopped";

struct StatementLimit : ::testing::Test {
  SqlHost host;
  void SetUp() override {
    host.states.db.statement_limit = 100ms;
    ASSERT_EQ(host.migrate("CREATE TABLE t (id INTEGER PRIMARY KEY, v)", 1).value(), "null");
  }
};

TEST_F(StatementLimit, StopsAnEndlessStatementOfEachPageCommandAndAnswersTheNextCommand) {
  struct Case {
    const char* command;
    json args;
  };
  const Case cases[] = {
      {"db_query", {{"sql", kEndless}, {"params", json::array()}}},
      {"db_run", {{"sql", kEndlessInsert}, {"params", json::array()}}},
      {"db_exec", {{"sql", "INSERT INTO t (v) VALUES (1); " + kEndless}}},
      {"db_batch",
       {{"stmts", json::array({json::array({"INSERT INTO t (v) VALUES (1)", json::array()}),
                               json::array({kEndlessInsert, json::array()})})}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.call(c.command, c.args).error(), kStopped) << c.command;
    EXPECT_EQ(host.query("SELECT 1 AS one").value(), R"([{"one":1}])") << c.command;
  }
  EXPECT_EQ(statement_limit_text(kPageStatementLimit), "This query ran longer than 60 seconds and was stopped");
}

// A call of many statements, each far under the limit, shares one limit: otherwise a call of a
// few thousand statements could hold the window for hours. Each statement counts to 20,000, a
// few milliseconds of work; five thousand of them run for many times the call's half second, with
// room for a much faster machine.
TEST_F(StatementLimit, TheStatementsOfOneCallShareItsLimit) {
  host.states.db.statement_limit = 500ms;
  constexpr int kCount = 5'000;
  const std::string kShort =
      "INSERT INTO t (v) SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
      "20000) SELECT x FROM c)";
  std::string script;
  json stmts = json::array();
  for (int i = 0; i < kCount; ++i) {
    script += kShort + ";";
    stmts.push_back(json::array({kShort, json::array()}));
  }
  const std::string stopped = "This query ran longer than 0.5 seconds and was stopped";
  EXPECT_EQ(host.exec(script).error(), stopped);
  EXPECT_EQ(host.batch(stmts).error(), stopped);
  host.exec("BEGIN").value();
  EXPECT_EQ(host.batch(stmts).error(), stopped);
  EXPECT_FALSE(host.in_transaction());
  EXPECT_LT(host.rows("SELECT COUNT(*) AS n FROM t")[0]["n"].get<int>(), kCount);
  EXPECT_EQ(host.exec(kShort).value(), "null");
}

// SQLite rolls an explicit transaction back whole when it stops a write inside it: the page's
// wrapper rolls back after the failure, in vain, and its next transaction begins as usual.
TEST_F(StatementLimit, AStoppedWriteEndsThePageTransactionAndTheNextOneRuns) {
  host.exec("BEGIN").value();
  host.run("INSERT INTO t (v) VALUES (1)").value();
  EXPECT_EQ(host.run(kEndlessInsert).error(), kStopped);
  EXPECT_FALSE(host.in_transaction());
  EXPECT_EQ(host.exec("ROLLBACK").error(), "cannot rollback - no transaction is active");
  host.exec("BEGIN").value();
  host.run("INSERT INTO t (v) VALUES (2)").value();
  host.exec("COMMIT").value();
  EXPECT_EQ(host.rows("SELECT v FROM t"), json::parse(R"([{"v":2}])"));
}

// A migration has a limit of its own, far above the page's; the host's own statements have none.
TEST_F(StatementLimit, MigrationsTakeTheirOwnLimitAndTheHostsOwnStatementsNone) {
  EXPECT_EQ(host.query(kEndless).error(), kStopped);
  EXPECT_EQ(host.migrate(kCountToFiveMillion, 2).value(), "null");
  auto conn = host.states.db.conn.lock();
  EXPECT_EQ(query_int(conn->get(), kCountToFiveMillion), 5000000);
}

}  // namespace

// The time limit is looked at between the engine's steps; one step is bounded by what it may build
// or compare. A value or a LIKE or GLOB pattern past the page's bounds stops the statement at once,
// in words, on every road of the page's statements; what the page honestly sends and builds passes,
// and the host's own work on the connection keeps the engine's own bounds.
TEST(StepLimits, AValueOrPatternPastThePageBoundsStopsItsStepInWords) {
  const std::string too_big = "This query needs a text or blob larger than 16 MiB and was stopped";
  const std::string too_long = "This query's LIKE or GLOB pattern is longer than 256 bytes and was stopped";
  const std::string big(std::size_t{17} << 20, 'x');
  const std::string long_pattern = "%" + std::string(300, 'a') + "b";
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      // One step of 152 seconds before: a pattern of 49,990 bytes over 2 MB.
      {"db_query",
       {{"sql", "SELECT printf('%.*c', 2000000, 'a') LIKE ('%' || printf('%.*c', 49990, 'a') || 'b') AS m"},
        {"params", json::array()}},
       too_long},
      {"db_query", {{"sql", "SELECT 'aaa' GLOB ?1 AS m"}, {"params", {long_pattern}}}, too_long},
      {"db_query", {{"sql", "SELECT length(zeroblob(17000000)) AS n"}, {"params", json::array()}}, too_big},
      {"db_query",
       {{"sql", "SELECT length(printf('%.*c', 9000000, 'a') || printf('%.*c', 9000000, 'a')) AS n"},
        {"params", json::array()}},
       too_big},
      {"db_run", {{"sql", "INSERT INTO t (v) VALUES (?1)"}, {"params", {big}}}, too_big},
      {"db_exec", {{"sql", "INSERT INTO t (v) VALUES (randomblob(17000000))"}}, too_big},
      {"db_batch", {{"stmts", json::array({json::array({"SELECT 1 WHERE 'a' LIKE ?1", {long_pattern}})})}}, too_long},
      {"db_migrate", {{"sql", "CREATE TABLE u AS SELECT zeroblob(17000000) AS v"}, {"version", 2}}, too_big},
      {"import_rows",
       {{"payload",
         {{"payees", {{{"id", 7}, {"name", big}}}},
          {"tags", json::array()},
          {"transactions", json::array()},
          {"splits", json::array()},
          {"txn_tags", json::array()},
          {"inv_txns", json::array()}}}},
       "An imported payee holds a text of 17.0 MiB, more than the 16 MiB one value may hold"},
  };
  SqlHost host;
  ASSERT_EQ(host.migrate(std::string(final_schema_sql()) + "; CREATE TABLE t (id INTEGER PRIMARY KEY, v)", 1).value(),
            "null");
  const int engine_bound = sqlite3_limit(host.states.db.conn.lock()->get(), SQLITE_LIMIT_LENGTH, -1);
  for (const auto& c : cases) {
    EXPECT_EQ(host.call(c.command, c.args).error(), c.error) << c.command << " " << c.args.dump().substr(0, 120);
    EXPECT_EQ(host.query("SELECT 1 AS one").value(), R"([{"one":1}])") << c.command;
  }
  EXPECT_EQ(host.rows("SELECT (SELECT COUNT(*) FROM t) + (SELECT COUNT(*) FROM payees) AS n")[0]["n"], 0);
  // A long search's pattern and a bank file's many entry ids as one JSON text.
  json ids = json::array();
  for (int i = 0; i < 400000; ++i) ids.push_back("FITID-" + std::to_string(1000000 + i));
  EXPECT_EQ(host.query("SELECT 'x' || ?1 || 'y' LIKE ('%' || ?1 || '%') AS m", {std::string(250, 'a')}).value(),
            R"([{"m":1}])");
  EXPECT_EQ(host.query("SELECT COUNT(*) AS n FROM json_each(?1)", {ids.dump()}).value(), R"([{"n":400000}])");
  EXPECT_EQ(sqlite3_limit(host.states.db.conn.lock()->get(), SQLITE_LIMIT_LENGTH, -1), engine_bound);
  EXPECT_GT(engine_bound, kPageValueLimit);
}
