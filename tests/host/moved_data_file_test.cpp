// A data file renamed, moved or deleted while it is open: SQLite keeps its saved changes in a -wal
// named after the path it was opened by. Nothing shown as saved is lost: a save made while the
// path no longer leads to the open file is refused in words (on every road that writes), and the
// changes already saved are folded into the file itself when it is closed, at a switch or when the
// window closes, so the file holds them wherever it now is. The books of a file with no name left
// are written back, and the next start says where; nothing is left under the old name.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/file_hold.h"
#include "commands/current_data_file.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "data_files/recent_files.h"
#include "data_files/start_notices.h"
#include "full_disk_vfs.h"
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
    host.states.db.app_data_dir = dir / "app";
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
  // The next start is told where, and what SQLite and the lock kept under the old name is gone,
  // unless another file has taken it.
  void expect_rescued_at(std::size_t place) {
    const auto recent = read_recent_files(dir / "recent.json");
    const auto notices = take_start_notices(dir / "app");
    if (!fs::exists(books) || std::string_view(GetParam().rescued ? GetParam().rescued : "") == "books.sorvik") {
      for (const char* leftover : {"books.sorvik-wal", "books.sorvik-shm", "books.lock"})
        EXPECT_FALSE(fs::exists(dir / leftover)) << leftover;
    }
    if (GetParam().rescued == nullptr) {
      EXPECT_FALSE(fs::exists(dir / "books (rescued).sorvik"));
      EXPECT_LE(typed_count(books), 0);  // none there, or the file put in its place
      EXPECT_EQ(notices, std::vector<std::string>{});
      return;
    }
    const fs::path rescued = dir / GetParam().rescued;
    EXPECT_EQ(typed_count(rescued), 1);
    ASSERT_GT(recent.size(), place);
    EXPECT_EQ(recent[place], rescued.string());
    EXPECT_EQ(notices, std::vector<std::string>{fmt::format(
                           "The data file {} was deleted or moved to another disk while it was open. When it was "
                           "closed, its books were written into the folder {} under the name {}.",
                           books.string(), dir.path().string(), GetParam().rescued)});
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
  ASSERT_TRUE(close_current_data_file(host.states).has_value());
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

// The books of a file deleted or moved to another disk, where they cannot be written back into its
// folder: its disk is full, or the folder itself is gone.
class GoneBooksNotWrittenBack : public ::testing::Test {
 protected:
  struct Trouble {
    const char* label;
    void (*apply)(FullDiskVfs& disk, const fs::path& home);
    const char* words;
  };
  static constexpr Trouble kTroubles[] = {
      {"its disk full", [](FullDiskVfs& disk, const fs::path&) { disk.leave_room(0); }, "there is no room on the disk"},
      {"its folder gone", [](FullDiskVfs&, const fs::path& home) { fs::remove_all(home); }, "its folder is not there"},
  };
  static constexpr const char* kMoves[] = {"moved to another disk", "deleted"};

  // Runs `check` on a host with the books of home/books.sorvik open, one entry saved, after each
  // move and trouble.
  template <class Check>
  void each_case(Check check) {
    for (const Trouble& trouble : kTroubles) {
      for (const char* move : kMoves) {
        SCOPED_TRACE(fmt::format("{}, {}", move, trouble.label));
        TempFolder dir;
        const fs::path home = dir / "home", books = home / "books.sorvik";
        fs::create_directory(home);
        // Opened under the limited disk, the connection writes its copies through it.
        FullDiskVfs disk(home, std::int64_t{1} << 40);
        TestHost host;
        write_data_file(books, 15);
        use_data_file(host.states, books, dir / "recent.json");
        host.states.db.app_data_dir = dir / "app";
        fs::create_directory(dir / "app");
        finish_daily_backups();
        exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('Before typed')");
        if (move == std::string("moved to another disk")) {
          fs::create_directory(dir / "usb");
          fs::copy_file(books, dir / "usb" / "books.sorvik");
        }
        fs::remove(books);
        trouble.apply(disk, home);
        check(dir, host.states, books, trouble.words);
      }
    }
  }
};

// The window does not close without them: the person is asked for another place, asked again where
// that place takes them no more either, and they are kept where the person says.
TEST_F(GoneBooksNotWrittenBack, TheWindowAsksForAnotherPlace) {
  each_case([](const TempFolder& dir, HostStates& states, const fs::path& books, const char* trouble) {
    auto closed = close_current_data_file(states);
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().words,
              fmt::format("The data file {} was deleted or moved to another disk while it was open, and its books "
                          "cannot be written back into its folder: {}. Choose another place to keep them? If you "
                          "cancel, the window stays open, with your books in it.",
                          books.string(), trouble));
    EXPECT_EQ(closed.error().place.mode, "save");
    EXPECT_EQ(closed.error().place.default_name, "books.sorvik");
    // Still open, the books are all there.
    EXPECT_EQ(query_int(states.db.conn.lock()->get(), "SELECT count(*) FROM t WHERE x LIKE '%typed'").value(), 1);

    auto refused = keep_books_at(states, books.parent_path() / "Kept.sorvik");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().words,
              fmt::format("Your books could not be written to {}: {}. Choose another place to keep them? If you "
                          "cancel, the window stays open, with your books in it.",
                          (books.parent_path() / "Kept.sorvik").string(), trouble));

    ASSERT_TRUE(keep_books_at(states, dir / "Kept.sorvik").has_value());
    EXPECT_EQ(states.db.conn.lock()->get(), nullptr);
    EXPECT_EQ(typed_count(dir / "Kept.sorvik"), 1);
    EXPECT_EQ(read_recent_files(dir / "recent.json").front(), (dir / "Kept.sorvik").string());
  });
}

// Where nobody can be asked (a logout ends the process), they go into the program's own folder,
// and the next start says where and why.
TEST_F(GoneBooksNotWrittenBack, TheEndOfTheProcessKeepsThemInTheProgramsFolder) {
  each_case([](const TempFolder& dir, HostStates& states, const fs::path& books, const char* trouble) {
    close_data_file_at_exit(states);
    const fs::path kept = dir / "app" / "books.sorvik";
    EXPECT_EQ(typed_count(kept), 1);
    EXPECT_EQ(read_recent_files(dir / "recent.json").front(), kept.string());
    EXPECT_EQ(take_start_notices(dir / "app"),
              std::vector<std::string>{fmt::format(
                  "The data file {} was deleted or moved to another disk while it was open, and its books could not "
                  "be written back into its folder ({}). When it was closed, they were written into the folder {} "
                  "under the name books.sorvik.",
                  books.string(), trouble, (dir / "app").string())});
  });
}
