#include "data_files/open_data_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data_files/statement.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

void exec(const Connection& conn, const std::string& sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(conn.get(), sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

std::vector<std::string> trigger_names(const Connection& conn) {
  std::vector<std::string> names;
  auto stmt = prepare_statement(conn.get(), "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) names.push_back(column_text(stmt->get(), 0));
  return names;
}

}  // namespace

TEST(OpenDataFile, NewFileIsCreatedLockedAndWithoutBackup) {
  TempFolder dir;
  auto opened = open_data_file(dir / "Finances.sorvik");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(fs::is_regular_file(dir / "Finances.sorvik"));
  EXPECT_TRUE(fs::is_regular_file(dir / "Finances.lock"));
  EXPECT_FALSE(fs::exists(dir / "Finances.backups"));
  EXPECT_EQ(query_user_version(opened->conn).value(), 0);
}

TEST(OpenDataFile, MissingFolderFailsWithSystemTextAndCreatesNothing) {
  TempFolder dir;
  auto opened = open_data_file(dir / "nowhere" / "a.sorvik");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(OpenDataFile, SecondOpeningInThisProcessIsRefusedAndFirstStaysUsable) {
  TempFolder dir;
  auto first = open_data_file(dir / "Finances.sorvik");
  ASSERT_TRUE(first);
  for (const char* other : {"Finances.sorvik", "Finances.sqlite3"}) {
    auto second = open_data_file(dir / other);
    ASSERT_FALSE(second) << other;
    EXPECT_EQ(second.error(), kFileBusyMessage);
  }
  EXPECT_FALSE(fs::exists(dir / "Finances.sqlite3"));
  exec(first->conn, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
}

TEST(OpenDataFile, LockIsReleasedAfterAFailedOpen) {
  TempFolder dir;
  std::ofstream(dir / "notes.txt") << std::string(4000, 'x');
  auto opened = open_data_file(dir / "notes.txt");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "file is not a database");
  auto lock = LockFile::open(dir / "notes.lock");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->try_lock());
}

TEST(OpenDataFile, LockIsReleasedWhenTheOpenedFileIsDropped) {
  TempFolder dir;
  { auto opened = open_data_file(dir / "a.sorvik"); ASSERT_TRUE(opened); }
  EXPECT_TRUE(open_data_file(dir / "a.sorvik"));
}

TEST(OpenDataFile, DropsStaleUndoTriggersOnly) {
  TempFolder dir;
  {
    auto opened = open_data_file(dir / "a.sorvik");
    ASSERT_TRUE(opened);
    exec(opened->conn,
         "CREATE TABLE t(x);"
         "CREATE TRIGGER undo_t_ins AFTER INSERT ON t BEGIN SELECT 1; END;"
         "CREATE TRIGGER \"undo_q\"\"uote\" AFTER DELETE ON t BEGIN SELECT 1; END;"
         "CREATE TRIGGER undox AFTER UPDATE ON t BEGIN SELECT 1; END;");
  }
  auto opened = open_data_file(dir / "a.sorvik");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(trigger_names(opened->conn), std::vector<std::string>{"undox"});
}
