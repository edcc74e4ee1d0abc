// Triggers the page plants, or that a file keeps from an earlier run, fire on whatever writes
// their table: the page's SQL commands and the page's row import, and those the file keeps the host's
// QIF import too (the page's temporary ones sit it out); none fires with meta_set and meta_del, and
// the page may plant none on meta. None may write meta under the
// permission of the statement that fires it, none may drop or fail meta_set's write, and none may
// keep a command, and the window behind it, waiting past its limit.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/statement.h"
#include "data_file_fixtures.h"
#include "data_files/final_schema.h"
#include "sql_host.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::string kMetaRefused = "SQL rejected: mutate meta via typed commands only";
const std::string kWatchRefused = "SQL rejected: no trigger may watch meta";
// Counts without end.
const std::string kEndless = "SELECT (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c)";

std::string endless_trigger(const std::string& event, const std::string& table, const std::string& temp = "TEMP ") {
  return "CREATE " + temp + "TRIGGER slow AFTER " + event + " ON main." + table + " BEGIN " + kEndless + "; END";
}

// One the file keeps, planted by a migration.
std::string kept_endless_trigger(const std::string& event, const std::string& table) {
  return endless_trigger(event, table, "");
}

json one_payee() {
  return {{"payees", {{{"id", 7}, {"name", "Shop"}}}}, {"tags", json::array()},     {"transactions", json::array()},
          {"splits", json::array()},                    {"txn_tags", json::array()}, {"inv_txns", json::array()}};
}

struct Books {
  SqlHost host;
  Books() {
    EXPECT_EQ(host.migrate(std::string(final_schema_sql()), 16).value(), "null");
    host.call("meta_set", {{"key", "base_currency"}, {"value", "EUR"}}).value();
  }
  std::string meta() {
    return host.rows("SELECT group_concat(key || '=' || value, ' ') AS m FROM (SELECT * FROM main.meta ORDER BY key)")[0]
        ["m"];
  }
  std::string qif_file() {
    const auto path = host.folder / "books.qif";
    write_text(path, "!Type:Bank\nD1/15/24\nT-12.50\nPShop\n^\n");
    host.pick(path);
    return path.string();
  }
  CallOutcome import_rows() { return host.call("import_rows", {{"payload", one_payee()}}); }
  CallOutcome import_qif_file() { return host.call("import_qif_file", {{"path", qif_file()}}); }
  CallOutcome import_commit() {
    host.call("import_stage_file", {{"path", qif_file()}}).value();
    return host.call("import_commit", {{"today", "2024-02-01"}});
  }
};

// meta changes through meta_set and meta_del alone, however the page spells its name and
// wherever it puts the write.
TEST(PlantedTriggers, OnlyTheTypedCommandsChangeMeta) {
  struct Case {
    std::string command, sql, error;
  };
  const Case plants[] = {
      {"db_run", "CREATE TEMP TRIGGER t AFTER INSERT ON main.payees BEGIN INSERT OR REPLACE INTO 'meta'(key,value) "
                 "VALUES('k',NEW.name); END",
       kMetaRefused},
      {"db_migrate", "CREATE TRIGGER t AFTER INSERT ON payees BEGIN INSERT OR REPLACE INTO 'meta'(key,value) "
                     "VALUES('k',NEW.name); END",
       kMetaRefused},
      {"db_exec", "CREATE TEMP TRIGGER t AFTER INSERT ON transactions BEGIN UPDATE 'main'.'meta' SET value = NEW.memo; END",
       kMetaRefused},
      {"db_run", "CREATE TEMP TRIGGER t BEFORE INSERT ON main.meta BEGIN SELECT RAISE(IGNORE); END", kWatchRefused},
      {"db_exec", "CREATE TEMP TRIGGER t AFTER INSERT ON main.meta BEGIN SELECT RAISE(ABORT, 'no'); END", kWatchRefused},
      {"db_run", "CREATE TEMP TRIGGER t DELETE ON \"meta\" BEGIN SELECT RAISE(IGNORE); END", kWatchRefused},
      {"db_migrate", "CREATE TRIGGER t AFTER DELETE ON meta BEGIN SELECT 1; END", kWatchRefused},
  };
  Books books;
  for (const auto& plant : plants) {
    json args = {{"sql", plant.sql}, {"params", json::array()}, {"version", 16}};
    EXPECT_EQ(books.host.call(plant.command, args).error(), plant.error) << plant.sql;
  }
  EXPECT_EQ(books.import_rows().value(), "0");
  EXPECT_EQ(json::parse(books.import_qif_file().value())["transactions"], 1);
  books.host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value();
  books.host.call("meta_del", {{"key", "base_currency"}}).value();
  EXPECT_EQ(books.meta(), "k=v");
  EXPECT_EQ(books.host.rows("PRAGMA user_version")[0]["user_version"], 16);
}

// A trigger a file already holds (its text never met this guard) may not write meta either, on any
// road that fires it: the write is refused and nothing of the call stays.
TEST(PlantedTriggers, AKeptTriggerThatWritesMetaStopsEveryRoadThatFiresIt) {
  Books books;
  ASSERT_TRUE(run_script(books.host.states.db.conn.lock()->get(),
                         "CREATE TRIGGER kept AFTER INSERT ON transactions BEGIN INSERT OR REPLACE INTO meta "
                         "VALUES ('k', NEW.memo); END; "
                         "CREATE TRIGGER kept_payee AFTER INSERT ON payees BEGIN DELETE FROM meta; END"));
  EXPECT_EQ(books.import_rows().error(), kMetaRefused);
  EXPECT_EQ(books.import_qif_file().error(), kMetaRefused);
  EXPECT_EQ(books.host.run("INSERT INTO payees (name) VALUES ('Shop')").error(), kMetaRefused);
  EXPECT_EQ(books.meta(), "base_currency=EUR");
  EXPECT_EQ(books.host.rows("SELECT (SELECT COUNT(*) FROM payees) + (SELECT COUNT(*) FROM transactions) AS n")[0]["n"], 0);
  EXPECT_FALSE(books.host.in_transaction());
}

// Every command that runs a statement the page wrote or planted ends at its limit, leaves the file
// as it was and answers the next command.
TEST(PlantedTriggers, EveryCommandThatFiresThemEndsAtItsLimit) {
  const std::string stopped = "This query ran longer than 0.2 seconds and was stopped";
  const std::string import_stopped = "The import ran longer than 0.5 seconds and was stopped; nothing of it was saved";
  struct Case {
    std::string plant;
    std::function<CallOutcome(Books&)> act;
    std::string error;
  };
  const Case cases[] = {
      {endless_trigger("INSERT", "payees"), [](Books& b) { return b.import_rows(); }, stopped},
      {kept_endless_trigger("INSERT", "transactions"), [](Books& b) { return b.import_qif_file(); }, import_stopped},
      {kept_endless_trigger("INSERT", "transactions"), [](Books& b) { return b.import_commit(); }, import_stopped},
      {"", [](Books& b) { return b.host.migrate("CREATE TABLE extra (x); " + kEndless, 17); },
       "Updating the data file to version 17 ran longer than 0.3 seconds and was stopped; the file stays at version 16"},
  };
  for (const auto& c : cases) {
    Books books;
    books.host.states.db.statement_limit = 200ms;
    books.host.states.db.migration_limit = 300ms;
    books.host.states.db.import_limit = 500ms;
    if (c.plant.starts_with("CREATE TRIGGER")) books.host.migrate(c.plant, 16).value();
    else if (!c.plant.empty()) books.host.exec(c.plant).value();
    EXPECT_EQ(c.act(books).error(), c.error) << c.plant;
    EXPECT_FALSE(books.host.in_transaction()) << c.plant;
    EXPECT_EQ(books.meta(), "base_currency=EUR") << c.plant;
    EXPECT_EQ(books.host.rows("SELECT (SELECT COUNT(*) FROM accounts) + (SELECT COUNT(*) FROM payees) + "
                              "(SELECT COUNT(*) FROM transactions) + "
                              "(SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra') AS n")[0]["n"],
              0)
        << c.plant;
    EXPECT_EQ(books.host.rows("PRAGMA user_version")[0]["user_version"], 16);
  }
}

// No trigger stops meta_set or meta_del: the page may plant none on meta, however it spells the
// table or times the trigger, and one the file keeps does not fire with them.
TEST(PlantedTriggers, NoTriggerDropsOrStopsTheTypedMetaCommands) {
  const char* plants[] = {
      "CREATE TEMP TABLE tt(x); CREATE TEMP TRIGGER m_ok AFTER INSERT ON main.meta BEGIN INSERT INTO tt VALUES "
      "(NEW.key); END; CREATE TEMP TRIGGER r BEFORE INSERT ON tt BEGIN SELECT RAISE(ABORT,'chained raise'); END",
      "CREATE TEMP TRIGGER m AFTER INSERT ON main.\"meta\" BEGIN SELECT abs(-9223372036854775807 - 1); END",
      "CREATE TEMP TRIGGER m AFTER DELETE ON meta BEGIN SELECT 1; END",
      "CREATE TEMPORARY TRIGGER m INSERT ON [meta] BEGIN SELECT RAISE(IGNORE); END",
      "CREATE TRIGGER temp.m AFTER UPDATE OF value ON `Meta` BEGIN SELECT 1; END",
      "CREATE TEMP TRIGGER IF NOT EXISTS m INSTEAD OF INSERT ON 'META' BEGIN SELECT 1; END",
  };
  const char* kept[] = {
      "CREATE TRIGGER kept_ignore BEFORE INSERT ON meta BEGIN SELECT RAISE(IGNORE); END",
      "CREATE TRIGGER kept_raise AFTER DELETE ON meta BEGIN SELECT RAISE(ABORT, 'kept raise'); END",
      "CREATE TRIGGER kept_slow AFTER INSERT ON meta BEGIN SELECT (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
      "FROM c) SELECT count(*) FROM c); END",
  };
  Books books;
  books.host.states.db.statement_limit = 200ms;
  for (const char* plant : plants) {
    EXPECT_EQ(books.host.exec(plant).error(), kWatchRefused) << plant;
    EXPECT_EQ(books.host.call("meta_set", {{"key", "k"}, {"value", plant}}).value(), "null") << plant;
  }
  for (const char* trigger : kept)
    ASSERT_TRUE(run_script(books.host.states.db.conn.lock()->get(), trigger)) << trigger;
  EXPECT_EQ(books.host.call("meta_set", {{"key", "k"}, {"value", "v"}}).value(), "null");
  EXPECT_EQ(books.host.call("meta_del", {{"key", "base_currency"}}).value(), "null");
  EXPECT_EQ(books.meta(), "k=v");
  EXPECT_EQ(books.host.rows("SELECT COUNT(*) AS n FROM temp.sqlite_master WHERE type = 'trigger'")[0]["n"], 0);
  // What fires with the page's own writes still fires.
  EXPECT_EQ(books.host.run("INSERT INTO payees (name) VALUES ('Shop')").value(), R"({"changes":1,"lastId":1})");
}

}  // namespace
