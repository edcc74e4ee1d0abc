// A staged import is matched against the file it was staged on (its accounts, its duplicates):
// every road that makes another file current empties the stage slot, so a commit afterwards writes
// nothing into the new file and says that nothing is staged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commit_fixtures.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "fast_import/stage_slot.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

// A closed data file of the final schema whose account 1 has the given name.
void write_books(const fs::path& path, const std::string& account) {
  auto db = open_books(path);
  run_sql(db.get(), "INSERT INTO accounts (id, name, type) VALUES (1, '" + account + "', 'checking')");
}

struct Road {
  const char* name;
  // Makes another data file current; answers the call's outcome.
  std::function<CallOutcome(TestHost&, const TempFolder&)> make_other_current;
  const char* other;  // the file then current
};

TEST(StageAfterSwitch, EveryRoadToAnotherFileEmptiesTheStageSlot) {
  const Road roads[] = {
      {"open",
       [](TestHost& host, const TempFolder& dir) {
         host.pick(dir / "b.sqlite3");
         return host.call("db_switch", {{"mode", "open"}, {"path", (dir / "b.sqlite3").string()}});
       },
       "b.sqlite3"},
      {"saveas",
       [](TestHost& host, const TempFolder& dir) {
         host.pick(dir / "copy.sqlite3");
         return host.call("db_switch", {{"mode", "saveas"}, {"path", (dir / "copy.sqlite3").string()}});
       },
       "copy.sqlite3"},
      {"restore",
       [](TestHost& host, const TempFolder& dir) {
         host.pick(dir / "b.sqlite3");
         host.pick(dir / "restored.sqlite3");
         return host.call("restore_backup", {{"backupPath", (dir / "b.sqlite3").string()},
                                             {"newPath", (dir / "restored.sqlite3").string()}});
       },
       "restored.sqlite3"},
  };
  for (const Road& road : roads) {
    TempFolder dir;
    write_books(dir / "a.sqlite3", "Checking");
    write_books(dir / "b.sqlite3", "Retirement savings");
    TestHost host;
    use_data_file(host.states, dir / "a.sqlite3", dir / "recent.json");
    write_text(dir / "small.qif", "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/15/24\nT-12.50\nPShop\n^\n"
                                  "D1/16/24\nT-2.00\nPBakery\n^\n");
    host.pick(dir / "small.qif");
    host.call("import_stage_file", {{"path", (dir / "small.qif").string()}}).value();

    ASSERT_EQ(road.make_other_current(host, dir).value(), "null") << road.name;
    ASSERT_EQ(*host.states.db.current_path.lock(), dir / road.other) << road.name;
    const std::string before = dump_books(host.states.db.conn.lock()->get());
    EXPECT_EQ(host.call("import_commit", {{"today", kToday}}).error(), kNothingStaged) << road.name;
    EXPECT_EQ(host.call("import_preview_page", {{"offset", 0}, {"limit", 10}}).error(), kNothingStaged) << road.name;
    EXPECT_EQ(dump_books(host.states.db.conn.lock()->get()), before) << road.name;
    finish_daily_backups();
  }
}

// A failed switch leaves the staged import of the open file in place.
TEST(StageAfterSwitch, AFailedSwitchKeepsTheStagedImport) {
  TempFolder dir;
  write_books(dir / "a.sqlite3", "Checking");
  TestHost host;
  use_data_file(host.states, dir / "a.sqlite3", dir / "recent.json");
  write_text(dir / "small.qif", "!Type:Bank\nD1/15/24\nT-12.50\nPShop\n^\n");
  write_text(dir / "notes.txt", std::string(3000, 'n'));
  host.pick(dir / "small.qif");
  host.call("import_stage_file", {{"path", (dir / "small.qif").string()}}).value();
  host.pick(dir / "notes.txt");
  host.call("db_switch", {{"mode", "open"}, {"path", (dir / "notes.txt").string()}}).error();
  EXPECT_EQ(nlohmann::json::parse(host.call("import_commit", {{"today", kToday}}).value())["transactions"], 1);
  finish_daily_backups();
}

}  // namespace
