#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Root may write any file: what a file's mode forbids is seen from an ordinary user's side.
void as_ordinary_user() {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
}

// A folder anyone may write, holding a data file with a schema and its lock file.
void prepare_books(const TempFolder& dir) {
  fs::permissions(dir.path(), fs::perms::all);
  write_data_file(dir / "Books.sorvik", 3);
  write_text(dir / "Books.lock", "");
  for (const char* name : {"Books.sorvik", "Books.lock"})
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
}

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

}  // namespace

TEST(UnwritablePlacesDeathTest, AFileThatCannotBeChangedIsRefusedAtOpenSayingWhy) {
  TempFolder dir;
  prepare_books(dir);
  fs::permissions(dir / "Books.sorvik", kReadOnly);
  EXPECT_EXIT(
      {
        as_ordinary_user();
        auto opened = open_data_file(dir / "Books.sorvik", install_page_guard);
        std::cerr << (opened ? std::string("opened as if writable") : opened.error());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "This data file cannot be changed: you do not have permission to change it\\. Copy it to a folder");
}

// In WAL mode the copy is made on a thread of its own; a folder it can never write is answered at
// once all the same, so that the page can tell the user.
TEST(UnwritablePlacesDeathTest, ADailyBackupIntoAFolderThatCannotBeWrittenIsAnswered) {
  TempFolder dir;
  prepare_books(dir);
  fs::create_directory(dir / "Books.backups");
  fs::permissions(dir / "Books.backups", kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  EXPECT_EXIT(
      {
        as_ordinary_user();
        sqlite3* raw = nullptr;
        sqlite3_open((dir / "Books.sorvik").c_str(), &raw);
        Connection conn;
        conn.db.reset(raw);
        exec_script(conn, "PRAGMA journal_mode = WAL");
        auto made = back_up_today(conn, dir / "Books.sorvik");
        finish_daily_backups();
        std::cerr << (made ? std::string("answered as made") : made.error());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "Permission denied");
}

// Beside the data file the program keeps its lock file, and SQLite its journal: a place the user
// may not change is named as the reason, with what to do, where the system says "Permission denied".
TEST(UnwritablePlacesDeathTest, AFolderOrLockFileThatCannotBeChangedIsNamedAtOpen) {
  struct Case {
    const char* what;
    bool lock_file, lock_writable;
    fs::perms folder;
    std::string reason;
  };
  constexpr fs::perms kReadOnlyFolder = kReadOnly | fs::perms::owner_exec | fs::perms::group_exec |
                                        fs::perms::others_exec;
  for (const Case& c : {Case{"no lock file yet", false, false, kReadOnlyFolder, "create files in its folder, "},
                        Case{"a lock file from an earlier open", true, true, kReadOnlyFolder,
                             "create files in its folder, "},
                        Case{"a lock file of another user", true, false, fs::perms::all,
                             "change its lock file, Books.lock"}}) {
    TempFolder dir;
    prepare_books(dir);
    if (!c.lock_file) fs::remove(dir / "Books.lock");
    if (c.lock_file && !c.lock_writable) fs::permissions(dir / "Books.lock", kReadOnly);
    fs::permissions(dir.path(), c.folder);
    const std::string expected =
        "This data file cannot be opened where it is: you do not have permission to " + c.reason +
        (c.reason.ends_with(", ") ? dir.path().string() : "") +
        ". Bramloft keeps a lock file and SQLite's journal beside the data file. Copy it to a folder where you can "
        "change files and open the copy.";
    EXPECT_EXIT(
        {
          as_ordinary_user();
          auto opened = open_data_file(dir / "Books.sorvik", install_page_guard);
          std::cerr << (!opened && opened.error() == expected ? "as expected" : opened ? "opened" : opened.error());
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^as expected$")
        << c.what;
    fs::permissions(dir.path(), fs::perms::all);
  }
}
