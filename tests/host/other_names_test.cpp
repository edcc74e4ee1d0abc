// The lock of an open data file belongs to the file, not to the name it was opened by: a second
// opening through another name of the same file (a hard link, a symlink, a symlink to its folder)
// is refused in words on every road, at start-up and through File › Open, and leaves nothing
// beside the name it came by.

#include <gtest/gtest.h>

#include "data_file_fixtures.h"
#include "data_files/close_data_file.h"
#include "data_files/daily_backup.h"
#include "data_files/open_data_file.h"
#include "main/setup_app.h"
#include "sql_guard/page_guard.h"
#include "other_window.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every name under `dir`, in its folders too (links are not followed).
std::set<std::string> all_names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

struct OtherName {
  const char* label;
  // Makes another name of `file` (in the folder `dir`) and answers it.
  fs::path (*make)(const fs::path& dir, const fs::path& file);
};

const OtherName kOtherNames[] = {
    {"a hard link beside it",
     [](const fs::path& dir, const fs::path& file) {
       fs::create_hard_link(file, dir / "Other name.sorvik");
       return dir / "Other name.sorvik";
     }},
    {"a symlink in another folder",
     [](const fs::path& dir, const fs::path& file) {
       fs::create_directory(dir / "elsewhere");
       fs::create_symlink(file, dir / "elsewhere" / "Finances.sorvik");
       return dir / "elsewhere" / "Finances.sorvik";
     }},
    {"a hard link in another folder",
     [](const fs::path& dir, const fs::path& file) {
       fs::create_directory(dir / "elsewhere");
       fs::create_hard_link(file, dir / "elsewhere" / "Finances.sorvik");
       return dir / "elsewhere" / "Finances.sorvik";
     }},
    {"a path through a symlink to its folder",
     [](const fs::path& dir, const fs::path& file) {
       fs::create_directory_symlink(dir, dir / "shortcut");
       return dir / "shortcut" / file.filename();
     }},
};

class OtherNames : public ::testing::TestWithParam<OtherName> {
 protected:
  TempFolder dir;
  const fs::path books = dir / "Finances.sorvik";
  TestHost first;
  fs::path other;
  std::set<std::string> before;

  void SetUp() override {
    write_data_file(books, 15);
    use_data_file(first.states, books, dir / "recent.json");
    finish_daily_backups();
    exec_script(*first.states.db.conn.lock(), "INSERT INTO t VALUES ('Alpha Grocer')");
    other = GetParam().make(dir.path(), books);
    before = all_names(dir.path());
  }

  // The first window goes on saving into the file, and the refused opening made nothing.
  void expect_first_window_unharmed() {
    exec_script(*first.states.db.conn.lock(), "INSERT INTO t VALUES ('Charlie Typed')");
    EXPECT_EQ(all_names(dir.path()), before);
  }
};

}  // namespace

TEST_P(OtherNames, AreRefusedWhenOpened) {
  auto second = open_data_file(other, install_page_guard);
  ASSERT_FALSE(second) << "opened";
  EXPECT_EQ(second.error(), kFileBusyMessage);
  expect_first_window_unharmed();
}

TEST_P(OtherNames, AreRefusedByFileOpenInAnotherWindow) {
  TempFolder elsewhere;
  TestHost second;
  write_data_file(elsewhere / "Mine.sorvik", 15);
  use_data_file(second.states, elsewhere / "Mine.sorvik", elsewhere / "recent.json");
  finish_daily_backups();
  second.pick(other);
  EXPECT_EQ(second.call("db_switch", {{"mode", "open"}, {"path", other.string()}}).error(), kFileBusyMessage);
  EXPECT_EQ(fs::path(sqlite3_db_filename(second.states.db.conn.lock()->get(), "main")), elsewhere / "Mine.sorvik");
  expect_first_window_unharmed();
}

TEST_P(OtherNames, AreRefusedAtStartUp) {
  TempFolder app;
  ScopedEnv chosen("SORVIK_DB", other.string());
  ::testing::internal::CaptureStderr();
  auto started = setup_app(app / "com.bramloft.app");
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << started.error();
  auto failure = *(*started)->fail.record.lock();
  ASSERT_TRUE(failure) << "started on the file";
  EXPECT_EQ(failure->failed_message, kFileBusyMessage);
  expect_first_window_unharmed();
}

// Another process holds the file as another window of the program does: its hold is seen through
// any name, and once that window is gone the file opens by any name.
TEST_P(OtherNames, AreRefusedWhileAnotherProcessHoldsTheFile) {
  close_data_file(*first.states.db.conn.lock());
  *first.states.db.lock_file.lock() = std::nullopt;
  {
    OtherWindow holder(books);
    ASSERT_TRUE(holder.held());
    auto refused = open_data_file(other, install_page_guard);
    ASSERT_FALSE(refused) << "opened";
    EXPECT_EQ(refused.error(), kFileBusyMessage);
  }
  auto opened = open_data_file(other, install_page_guard);
  EXPECT_TRUE(opened) << opened.error();
  finish_daily_backups();
}

INSTANTIATE_TEST_SUITE_P(, OtherNames, ::testing::ValuesIn(kOtherNames), LabelledCaseName());
