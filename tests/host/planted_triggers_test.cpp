// Triggers the page plants, or that a file keeps from an earlier run, fire on whatever writes
// their table: the page's SQL commands, meta_set and meta_del, the page's row import and the
// host's QIF import. None may write meta under the permission of the statement that fires it, and
// none may drop meta_set's write.
#include <gtest/gtest.h>

#include <string>

#include "base/statement.h"
#include "data_file_fixtures.h"
#include "data_files/final_schema.h"
#include "sql_host.h"

using nlohmann::json;

namespace {

const std::string kMetaRefused = "SQL rejected: mutate meta via typed commands only";
const std::string kWatchRefused =
    "SQL rejected: a trigger on meta must be temporary and run after the change, without RAISE";
json one_payee() {
  return {{"payees", {{{"id", 7}, {"name", "Shop"}}}}, {"tags", json::array()},     {"transactions", json::array()},
          {"splits", json::array()},                    {"txn_tags", json::array()}, {"inv_txns", json::array()}};
}

struct Books {
  SqlHost host;
  Books() {
    EXPECT_EQ(host.migrate(std::string(final_schema_sql()), 15).value(), "null");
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
  EXPECT_EQ(books.host.rows("PRAGMA user_version")[0]["user_version"], 15);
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

}  // namespace
