// Pruning deletes only a backup that is as its copy made it: never a file in use, though it bears a
// backup's name (a person opens a backup through File › Open like any data file). Such a file does
// not count against the copies kept.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <memory>

#include "base/file_hold.h"
#include "base/utc_date.h"
#include "data_file_fixtures.h"
#include "data_files/close_data_file.h"
#include "data_files/daily_backup.h"
#include "data_files/recent_files.h"
#include "data_files/untouched_backup.h"
#include "data_files/vacuum_into.h"
#include "other_window.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using nlohmann::json;

namespace {

std::string daily_name(int day) { return fmt::format("sorvik-2020-01-{:02}.sqlite3", day); }

struct Fixture {
  TempFolder dir;
  TestHost host;
  const fs::path folder = dir / "Books.backups";
  std::vector<std::shared_ptr<void>> kept;

  Fixture() {
    write_data_file(dir / "Books.sorvik", 15);
    use_data_file(host.states, dir / "Books.sorvik", dir / "recent.json");
    finish_daily_backups();
    // Fourteen earlier days' copies, each as a daily backup makes it.
    for (int day = 1; day <= 14; ++day) EXPECT_TRUE(vacuum_into(*host.states.db.conn.lock(), folder / daily_name(day)));
  }
  ~Fixture() { spare_recent_files({}); }
};

struct Use {
  const char* label;
  // What happened to `file`, the oldest copy, before the day's backup.
  std::function<void(Fixture&, const fs::path& file)> apply;
  bool spared;
};

const Use kUses[] = {
    {"untouched", [](Fixture&, const fs::path&) {}, false},
    {"open in another window of this process",
     [](Fixture& f, const fs::path& file) {
       auto opened = open_data_file(file, install_page_guard);
       ASSERT_TRUE(opened) << opened.error();
       f.kept.push_back(std::make_shared<OpenedDb>(std::move(*opened)));
     },
     true},
    {"held by another process",
     [](Fixture& f, const fs::path& file) {
       auto other = std::make_shared<OtherWindow>(file);
       ASSERT_TRUE(other->held());
       f.kept.push_back(other);
     },
     true},
    {"opened as a data file before",
     [](Fixture&, const fs::path& file) {
       auto opened = open_data_file(file, install_page_guard);
       ASSERT_TRUE(opened) << opened.error();
       close_data_file(opened->conn);
     },
     true},
    {"changed by another program",
     [](Fixture&, const fs::path& file) {
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       exec_script(db, "INSERT INTO t VALUES ('kept in drawer')");
       sqlite3_close(db);
     },
     true},
    {"in the recent list through a link",
     [](Fixture& f, const fs::path& file) {
       fs::create_symlink(file, f.dir / "Old books.sorvik");
       add_recent_file(f.dir / "recent.json", (f.dir / "Old books.sorvik").string());
       spare_recent_files(f.dir / "recent.json");
     },
     true},
};

class BackupsInUse : public ::testing::TestWithParam<Use> {};

}  // namespace

TEST_P(BackupsInUse, AreSparedByPruningAndDoNotCount) {
  Fixture f;
  const fs::path oldest = f.folder / daily_name(1);
  GetParam().apply(f, oldest);
  finish_daily_backups();
  Names expected = names_in(f.folder);
  if (!GetParam().spared) expected.erase(daily_name(1));
  ASSERT_TRUE(make_daily_backup(*f.host.states.db.conn.lock(), f.folder, today_utc()));
  EXPECT_EQ(names_in(f.folder), expected);
}

INSTANTIATE_TEST_SUITE_P(, BackupsInUse, ::testing::ValuesIn(kUses), LabelledCaseName());

// One window, a new day: the program starts on the backup the person opened last time, work is
// entered in it, and File › Open of the books makes the day's backup of the books.
TEST(ABackupInUse, AWindowStartedOnSurvivesTheDaysBackupOfTheBooks) {
  Fixture f;
  fs::remove(f.folder / ("sorvik-" + today_utc() + ".sqlite3"));
  const fs::path oldest = f.folder / daily_name(1);
  TestHost window;
  use_data_file(window.states, oldest, f.dir / "recent.json");
  add_recent_file(f.dir / "recent.json", oldest.string());
  finish_daily_backups();
  window.call("db_run", {{"sql", "INSERT INTO t VALUES ('work')"}, {"params", json::array()}}).value();
  window.pick(f.dir / "Books.sorvik");
  close_data_file(*f.host.states.db.conn.lock());
  *f.host.states.db.lock_file.lock() = std::nullopt;
  EXPECT_EQ(window.call("db_switch", {{"mode", "open"}, {"path", (f.dir / "Books.sorvik").string()}}).value(), "null");
  finish_daily_backups();
  ASSERT_TRUE(fs::exists(oldest));
  EXPECT_EQ(count_in(oldest, "SELECT count(*) FROM t WHERE x = 'work'"), 1);
}
