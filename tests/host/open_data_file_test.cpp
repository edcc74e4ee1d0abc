/*
 * Tests open_data_file and its helpers on real files in a temporary folder. A new file is made
 * with its lock file beside it, and a second open that shares that lock is refused while the first
 * lives. The lock goes away when an open fails or its result is dropped. Opening a file drops
 * stale undo_ triggers, a failed SQLite quick_check is worded in a short text that points to the
 * backups, and a file with a schema gets one backup a day. Lock and backup paths are derived from
 * the data file's name.
 */
#include "data_files/open_data_file.h"
#include "sql_guard/page_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/statement.h"
#include "data_files/daily_backup.h"
#include "data_file_fixtures.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Lists the trigger names in name order, so a test can compare them with a fixed vector.
std::vector<std::string> trigger_names(const Connection& conn) {
  std::vector<std::string> names;
  auto stmt = prepare_statement(conn.get(), "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) names.push_back(column_text(stmt->get(), 0));
  return names;
}

}  // namespace

TEST(OpenDataFile, NewFileIsCreatedLockedAndWithoutBackup) {
  TempFolder dir;
  auto opened = open_data_file(dir / "Finances.sorvik", install_page_guard);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(fs::is_regular_file(dir / "Finances.sorvik"));
  EXPECT_TRUE(fs::is_regular_file(dir / "Finances.lock"));
  // A new, empty file gets no backups folder.
  EXPECT_FALSE(fs::exists(dir / "Finances.backups"));
  EXPECT_EQ(query_user_version(opened->conn).value(), 0);
}

TEST(OpenDataFile, MissingFolderFailsWithSystemTextAndCreatesNothing) {
  TempFolder dir;
  auto opened = open_data_file(dir / "nowhere" / "a.sorvik", install_page_guard);
  ASSERT_FALSE(opened);
  // The error is the system's own text for the missing folder, and the folder is not made to hold
  // the file.
  EXPECT_EQ(opened.error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(OpenDataFile, SecondOpeningInThisProcessIsRefusedAndFirstStaysUsable) {
  TempFolder dir;
  auto first = open_data_file(dir / "Finances.sorvik", install_page_guard);
  ASSERT_TRUE(first);
  // Finances.sqlite3 shares the lock file Finances.lock with Finances.sorvik, so it is refused as
  // well; the check below shows the refusal comes before SQLite creates that file.
  for (const char* other : {"Finances.sorvik", "Finances.sqlite3"}) {
    auto second = open_data_file(dir / other, install_page_guard);
    ASSERT_FALSE(second) << other;
    EXPECT_EQ(second.error(), kFileBusyMessage);
  }
  EXPECT_FALSE(fs::exists(dir / "Finances.sqlite3"));
  // The first connection still takes writes after both refusals.
  exec_script(first->conn, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
}

TEST(OpenDataFile, LockIsReleasedAfterAFailedOpen) {
  TempFolder dir;
  write_text(dir / "notes.txt", std::string(4000, 'x'));
  auto opened = open_data_file(dir / "notes.txt", install_page_guard);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "That is not a Bramloft data file.");
  // try_lock succeeds only if the failed open let go of notes.lock.
  auto lock = LockFile::open(dir / "notes.lock");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->try_lock());
}

TEST(OpenDataFile, LockIsReleasedWhenTheOpenedFileIsDropped) {
  TempFolder dir;
  { auto opened = open_data_file(dir / "a.sorvik", install_page_guard); ASSERT_TRUE(opened); }
  EXPECT_TRUE(open_data_file(dir / "a.sorvik", install_page_guard));
}

TEST(OpenDataFile, DropsStaleUndoTriggersOnly) {
  TempFolder dir;
  write_data_file(dir / "a.sorvik", 1);
  {
    auto opened = open_data_file(dir / "a.sorvik", install_page_guard);
    ASSERT_TRUE(opened);
    // Two of these triggers begin with undo_, one of them with a doubled quote in its quoted name;
    // undox has no underscore. Only undox survives the reopen. So the match is on the literal
    // prefix undo_ (a LIKE pattern 'undo_%' would take undox too, since _ matches any one
    // character), and quoted names are dropped whole.
    exec_script(opened->conn,
         "CREATE TRIGGER undo_t_ins AFTER INSERT ON t BEGIN SELECT 1; END;"
         "CREATE TRIGGER \"undo_q\"\"uote\" AFTER DELETE ON t BEGIN SELECT 1; END;"
         "CREATE TRIGGER undox AFTER UPDATE ON t BEGIN SELECT 1; END;");
  }
  auto opened = open_data_file(dir / "a.sorvik", install_page_guard);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(trigger_names(opened->conn), std::vector<std::string>{"undox"});
}

TEST(OpenDataFile, QuickCheckFailureNamesTheFirstReportedLineOnly) {
  TempFolder dir;
  write_data_file(dir / "a.sorvik", 3);
  damage_table_page(dir / "a.sorvik");
  auto opened = open_data_file(dir / "a.sorvik", install_page_guard);
  ASSERT_FALSE(opened);
  // The text quotes SQLite's first reported line, then gives the restore advice.
  EXPECT_TRUE(opened.error().starts_with("This data file failed SQLite quick_check (*** in database main ***\nOn tree page"))
      << opened.error();
  EXPECT_TRUE(opened.error().ends_with(
      "). Restore from the newest file in the .backups folder next to the data file."));
  // SQLite's second row would be "database disk image is malformed".
  EXPECT_EQ(opened.error().find("malformed"), std::string::npos);
  // A failed check leaves a later open of another file working.
  EXPECT_TRUE(open_data_file(dir / "b.sorvik", install_page_guard));
}

// SQLite puts every finding in the first row, one per line: a file with thousands of pages lost from
// its free list would fill the recovery screen.
TEST(OpenDataFile, QuickCheckFailureQuotesItsFirstFindingsAndCountsTheRest) {
  TempFolder dir;
  const fs::path file = dir / "a.sorvik";
  write_data_file(file, 3);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec_script(db, "DELETE FROM t");
    sqlite3_close(db);
  }
  // The free list forgotten: each of its pages is then "never used".
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // The eight header bytes from offset 32 are SQLite's first free-list trunk page and free-page
    // count; zeroing both drops the pages that the DELETE freed.
    f.seekp(32);
    f << std::string(8, '\0');
  }
  auto opened = open_data_file(file, install_page_guard);
  ASSERT_FALSE(opened);
  const std::string& text = opened.error();
  EXPECT_TRUE(text.starts_with("This data file failed SQLite quick_check (*** in database main ***\nPage ")) << text;
  EXPECT_TRUE(text.ends_with(" more). Restore from the newest file in the .backups folder next to the data file."))
      << text;
  // However many pages are reported, the text keeps four line breaks and stays under 300
  // characters.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  EXPECT_LT(text.size(), 300u) << text;
}

TEST(OpenDataFile, FileWithSchemaGetsOneDailyBackupPerDay) {
  TempFolder dir;
  write_data_file(dir / "a.sorvik", 3);
  // Opening twice on one day makes one backup; finish_daily_backups lets any copy still running
  // end before the folder is read.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(open_data_file(dir / "a.sorvik", install_page_guard));
  finish_daily_backups();
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(dir / "a.backups")) backups.push_back(e.path().filename());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(is_sqlite_file(dir / "a.backups" / backups[0]));
  // The name is "sorvik-" (7) plus today_utc() plus ".sqlite3" (8), so ten of the 25 characters
  // are the day.
  EXPECT_EQ(backups[0].string().size(), 25u);
}

TEST(OpenDataFile, PathWithNulByteFailsAsUnopenable) {
  TempFolder dir;
  // A NUL inside the path must fail in the generic "Could not open" words and leave the folder
  // empty, with no lock file and no file named up to the NUL.
  auto opened = open_data_file(fs::path((dir / "a").native() + std::string("\0b", 2) + ".sorvik"), install_page_guard);
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with("Could not open this data file (")) << opened.error();
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(IsSqliteFile, AnswersOnlyForAFullHeader) {
  TempFolder dir;
  write_data_file(dir / "real.sqlite3", 0);
  // SQLite's header string is 16 bytes including its closing NUL; these 15 bytes lack it and must
  // not count.
  write_text(dir / "short", std::string("SQLite format 3", 15));
  write_text(dir / "text", "hello, this is not a database at all");
  fs::create_directory(dir / "folder");
  struct Case { const char* name; bool sqlite; };
  for (auto c : {Case{"real.sqlite3", true}, Case{"short", false}, Case{"text", false}, Case{"missing", false},
                 Case{"folder", false}})
    EXPECT_EQ(is_sqlite_file(dir / c.name), c.sqlite) << c.name;
}

TEST(DataFilePaths, ReplaceTheExtension) {
  struct Case { const char* file; const char* lock; const char* backups; };
  // Only the last extension is replaced. A name without one gets .lock and .backups appended, and
  // .hidden counts as such a name because std::filesystem gives it no extension.
  for (auto c : {Case{"/d/Finances.sorvik", "/d/Finances.lock", "/d/Finances.backups"},
                 Case{"/d/sorvik.sqlite3", "/d/sorvik.lock", "/d/sorvik.backups"},
                 Case{"/d/books", "/d/books.lock", "/d/books.backups"},
                 Case{"/d/.hidden", "/d/.hidden.lock", "/d/.hidden.backups"},
                 Case{"/d/my.books.db", "/d/my.books.lock", "/d/my.books.backups"}}) {
    EXPECT_EQ(lock_path(c.file), c.lock);
    EXPECT_EQ(backups_folder(c.file), c.backups);
  }
}
