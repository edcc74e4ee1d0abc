// A data file renamed, moved or deleted while it is open: SQLite keeps its saved changes in a -wal
// named after the path it was opened by. Nothing shown as saved is lost: a save made while the
// path no longer leads to the open file is refused in words (on every road that writes), and the
// changes already saved are folded into the file itself when it is closed, at a switch or when the
// window closes, so the file holds them wherever it now is.

#include <gtest/gtest.h>

#include "base/file_hold.h"
#include "commands/current_data_file.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "data_files/recent_files.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::int64_t typed_count(const fs::path& file) { return count_in(file, "SELECT count(*) FROM t WHERE x LIKE '%typed'"); }

struct Move {
  const char* label;
  // Does to the open file at `books` what the user did, in the folder `dir`; answers where the
  // file now is (empty when it is gone).
  fs::path (*apply)(const fs::path& dir, const fs::path& books);
  // Where its books are written when it is closed, having no name left; none when it has one.
  const char* rescued = nullptr;
};

const Move kMoves[] = {
    {"renamed",
     [](const fs::path& dir, const fs::path& books) {
       fs::rename(books, dir / "Renamed.sorvik");
       return dir / "Renamed.sorvik";
     }},
    {"moved to another folder",
     [](const fs::path& dir, const fs::path& books) {
       fs::create_directory(dir / "archive");
       fs::rename(books, dir / "archive" / "books.sorvik");
       return dir / "archive" / "books.sorvik";
     }},
    // As mv does it across file systems: the file is copied to the other disk, then removed here.
    {"moved to another disk",
     [](const fs::path& dir, const fs::path& books) {
       fs::create_directory(dir / "usb");
       fs::copy_file(books, dir / "usb" / "books.sorvik");
       fs::remove(books);
       return dir / "usb" / "books.sorvik";
     },
     "books.sorvik"},
    {"deleted",
     [](const fs::path&, const fs::path& books) {
       fs::remove(books);
       return fs::path();
     },
     "books.sorvik"},
    {"deleted and another file put in its place",
     [](const fs::path&, const fs::path& books) {
       fs::remove(books);
       write_data_file(books, 15);
       return fs::path();
     },
     "books (rescued).sorvik"},
    {"replaced by another file",
     [](const fs::path& dir, const fs::path& books) {
       fs::rename(books, dir / "Renamed.sorvik");
       write_data_file(books, 15);
       return dir / "Renamed.sorvik";
     }},
};

class MovedDataFile : public ::testing::TestWithParam<Move> {
 protected:
  TempFolder dir;
  const fs::path books = dir / "books.sorvik";
  TestHost host;

  void SetUp() override {
    write_data_file(books, 15);
    use_data_file(host.states, books, dir / "recent.json");
    finish_daily_backups();
    save("INSERT INTO t VALUES ('Before typed')");
  }

  // One save as the page makes it: its own transaction, begun and committed by db_exec.
  CallOutcome save(const std::string& sql) {
    auto begun = host.call("db_exec", {{"sql", "BEGIN"}});
    if (!begun.responder->ok()) return begun;
    auto written = host.call("db_run", {{"sql", sql}, {"params", json::array()}});
    if (!written.responder->ok()) {
      host.call("db_exec", {{"sql", "ROLLBACK"}});
      return written;
    }
    auto committed = host.call("db_exec", {{"sql", "COMMIT"}});
    if (!committed.responder->ok()) host.call("db_exec", {{"sql", "ROLLBACK"}});
    return committed;
  }

  // The books of a file with no name left are written beside its path, and the recent list names
  // them at `place` (0: first, for the next start); nothing is written for a file still named.
  void expect_rescued_at(std::size_t place) {
    const auto recent = read_recent_files(dir / "recent.json");
    if (GetParam().rescued == nullptr) {
      EXPECT_FALSE(fs::exists(dir / "books (rescued).sorvik"));
      EXPECT_LE(typed_count(books), 0);  // none there, or the file put in its place
      return;
    }
    const fs::path rescued = dir / GetParam().rescued;
    EXPECT_EQ(typed_count(rescued), 1);
    ASSERT_GT(recent.size(), place);
    EXPECT_EQ(recent[place], rescued.string());
  }
};

}  // namespace

TEST_P(MovedDataFile, ASaveIsRefusedInWordsAndTheSavedChangesReachTheFileAtClose) {
  const fs::path now = GetParam().apply(dir.path(), books);
  EXPECT_EQ(save("INSERT INTO t VALUES ('After typed')").error(), kHeldFileGone);
  // A statement on its own, outside the page's transactions, too.
  EXPECT_EQ(host.call("db_run", {{"sql", "INSERT INTO t VALUES ('Later typed')"}, {"params", json::array()}}).error(),
            kHeldFileGone);
  // What is shown goes on being read, and nothing is left half-done.
  EXPECT_EQ(host.call("db_query", {{"sql", "SELECT count(*) AS n FROM t WHERE x LIKE '%typed'"}, {"params", json::array()}})
                .value(),
            R"([{"n":1}])");
  EXPECT_NE(sqlite3_get_autocommit(host.states.db.conn.lock()->get()), 0);
  close_current_data_file(host.states);
  if (!now.empty()) {
    EXPECT_EQ(typed_count(now), 1);
  }
  expect_rescued_at(0);
}

TEST_P(MovedDataFile, SavedChangesReachTheFileAtASwitch) {
  const fs::path now = GetParam().apply(dir.path(), books);
  write_data_file(dir / "other.sorvik", 15);
  host.pick(dir / "other.sorvik");
  EXPECT_EQ(host.call("db_switch", {{"mode", "open"}, {"path", (dir / "other.sorvik").string()}}).value(), "null");
  finish_daily_backups();
  if (!now.empty()) {
    EXPECT_EQ(typed_count(now), 1);
  }
  expect_rescued_at(1);
}

// Once the path no longer leads to the open file, Save a copy as may put the copy there, where the
// person knows the file; a file put in its place keeps the name taken.
TEST_P(MovedDataFile, ACopyCanBeSavedAtTheOldName) {
  GetParam().apply(dir.path(), books);
  const bool taken = fs::exists(books);
  host.pick(books);
  auto copied = host.call("db_switch", {{"mode", "saveas"}, {"path", books.string()}});
  if (taken) {
    EXPECT_EQ(copied.error(), "A file with that name already exists. Choose a new name.");
    return;
  }
  EXPECT_EQ(copied.value(), "null");
  EXPECT_EQ(*host.states.db.current_path.lock(), books);
  EXPECT_TRUE(save("INSERT INTO t VALUES ('In the copy typed')").responder->ok());
  close_current_data_file(host.states);
  finish_daily_backups();
  EXPECT_EQ(typed_count(books), 2);
  EXPECT_FALSE(fs::exists(dir / "books (rescued).sorvik"));
}

// Put back where it was, the file takes saves again.
TEST(MovedDataFileBack, TakesSavesAgain) {
  TempFolder dir;
  TestHost host;
  write_data_file(dir / "books.sorvik", 15);
  use_data_file(host.states, dir / "books.sorvik", dir / "recent.json");
  finish_daily_backups();
  fs::rename(dir / "books.sorvik", dir / "away.sorvik");
  auto refused = host.call("db_run", {{"sql", "INSERT INTO t VALUES ('x')"}, {"params", json::array()}});
  EXPECT_EQ(refused.error(), kHeldFileGone);
  fs::rename(dir / "away.sorvik", dir / "books.sorvik");
  host.call("db_run", {{"sql", "INSERT INTO t VALUES ('x')"}, {"params", json::array()}}).value();
}

INSTANTIATE_TEST_SUITE_P(, MovedDataFile, ::testing::ValuesIn(kMoves), LabelledCaseName());
