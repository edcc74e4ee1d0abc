/*
 * Tests the host's list_backups and restore_backup calls against real files in a temporary folder.
 * list_backups reads the folder beside the data file named by dbPath, with ".backups" in place of
 * its extension, and reports each backup's path, name, date, size and integrity. The RestoreBackup
 * fixture sets up the host as after a failed open: a scratch file is open, the current path names
 * the damaged Books.sorvik, and a failed-open record is kept. Each restore picks both paths before
 * the call, and still_on_scratch checks that a refused restore left all three as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/utc_date.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "data_files/open_data_file.h"
#include "data_files/recent_files.h"
#include "sql_guard/page_guard.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

// A missing backup folder gives an empty JSON array, and listing never creates the folder.
TEST(ListBackups, NoFolderIsAnEmptyList) {
  TempFolder dir;
  TestHost host;
  host.pick(dir / "Books.sorvik");
  EXPECT_EQ(host.call("list_backups", {{"dbPath", (dir / "Books.sorvik").string()}}).value(), "[]");
  EXPECT_FALSE(fs::exists(dir / "Books.backups"));
}

// Only regular files ending .sqlite3 or .sorvik are listed, so the folder named old.sqlite3 and
// notes.txt drop out, while x.sqlite3, which holds plain text, is listed as corrupt.
TEST(ListBackups, ListsDataFilesNewestFirstWithTheirIntegrity) {
  TempFolder dir;
  TestHost host;
  const fs::path folder = dir / "Books.backups";
  fs::create_directories(folder / "old.sqlite3");
  write_data_file(folder / "sorvik-2025-03-01.sqlite3", 3);
  write_data_file(folder / "sorvik-2025-03-01-142530-before-import.sqlite3", 3);
  write_data_file(folder / "sorvik-2025-02-28.sqlite3", 3);
  damage_table_page(folder / "sorvik-2025-02-28.sqlite3");
  write_text(folder / "x.sqlite3", "just text");
  write_data_file(folder / "Saved.sorvik", 1);
  write_text(folder / "notes.txt", "skipped");
  host.pick(dir / "Books.sqlite3");
  auto list = nlohmann::ordered_json::parse(host.call("list_backups", {{"dbPath", (dir / "Books.sqlite3").string()}}).value());
  std::vector<std::string> names, dates, integrity;
  for (const auto& e : list) {
    names.push_back(e["name"].get<std::string>());
    dates.push_back(e["date"].get<std::string>());
    integrity.push_back(e["integrity"].get<std::string>());
    EXPECT_EQ(e["path"], (folder / e["name"].get<std::string>()).string());
    EXPECT_EQ(e["size"], fs::file_size(e["path"].get<std::string>()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x.sqlite3", "Saved.sorvik",
                                             "sorvik-2025-03-01-142530-before-import.sqlite3",
                                             "sorvik-2025-03-01.sqlite3", "sorvik-2025-02-28.sqlite3"}));
  // The date is the name without "sorvik-" and its extension, and the order is by that date
  // descending: "x" sorts above "Saved" by byte, "Saved" above "2025…", and
  // "2025-03-01-142530-before-import" above its own prefix "2025-03-01".
  EXPECT_EQ(dates, (std::vector<std::string>{"x", "Saved", "2025-03-01-142530-before-import", "2025-03-01",
                                             "2025-02-28"}));
  EXPECT_EQ(integrity, (std::vector<std::string>{"corrupt", "ok", "ok", "ok", "corrupt"}));
  // ordered_json keeps the answer's key order, so this checks the order of the fields as sent, not
  // only the set of fields.
  std::vector<std::string> keys;
  for (const auto& item : list[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "date", "size", "integrity"}));
}

namespace {

class RestoreBackup : public ::testing::Test {
 protected:
  TempFolder dir;
  TestHost host;
  const fs::path backup = dir / "Books.backups" / "sorvik-2025-03-01.sqlite3";

  // The 3 given to write_data_file comes back as the restored file's user_version in the first
  // test, which shows that the copy's contents were opened.
  void SetUp() override {
    fs::create_directories(backup.parent_path());
    write_data_file(backup, 3);
    write_data_file(dir / "_recovery_scratch.sqlite3", 0);
    use_data_file(host.states, dir / "_recovery_scratch.sqlite3", dir / "recent.json");
    *host.states.db.current_path.lock() = dir / "Books.sorvik";
    *host.states.fail.record.lock() = FailedOpen{(dir / "Books.sorvik").string(), "damaged"};
  }

  CallOutcome restore(const fs::path& from, const fs::path& to) {
    host.pick(from);
    host.pick(to);
    return host.call("restore_backup", {{"backupPath", from.string()}, {"newPath", to.string()}});
  }
  bool still_on_scratch() {
    return fs::path(sqlite3_db_filename(host.states.db.conn.lock()->get(), "main")) ==
               dir / "_recovery_scratch.sqlite3" &&
           host.states.fail.record.lock()->has_value();
  }
};

}  // namespace

// A successful restore answers null, switches the connection to the new file, clears the
// failed-open record and puts the file at the head of the recent list. The daily backup then lands
// in the new file's own Restored.backups folder, and the backup it came from is left in place.
TEST_F(RestoreBackup, RestoresToANewFileThatBecomesTheOpenDataFile) {
  const fs::path target = dir / "Restored.sorvik";
  EXPECT_EQ(restore(backup, target).value(), "null");
  EXPECT_EQ(*host.states.db.current_path.lock(), target);
  EXPECT_EQ(fs::path(sqlite3_db_filename(host.states.db.conn.lock()->get(), "main")), target);
  EXPECT_FALSE(host.states.fail.record.lock()->has_value());
  EXPECT_EQ(read_recent_files(dir / "recent.json").front(), target.string());
  EXPECT_EQ(query_user_version(*host.states.db.conn.lock()).value(), 3);
  finish_daily_backups();
  EXPECT_TRUE(fs::exists(dir / "Restored.backups" / ("sorvik-" + today_utc() + ".sqlite3")));
  EXPECT_TRUE(is_sqlite_file(backup));
}

// Each refusal must leave no file behind and keep the scratch state. The quick_check case is
// matched only on its start and end, because the middle is SQLite's own report. Books.sorvik is
// refused as taken even though it is the very file that failed to open.
TEST_F(RestoreBackup, RefusalsLeaveNoFileAndTheScratchFileOpen) {
  write_text(dir / "Taken.sorvik", "mine");
  write_text(dir / "Books.sorvik", "the damaged file that failed to open");
  write_text(dir / "not-a-backup.sqlite3", std::string(100, 'x'));
  const fs::path damaged = dir / "Books.backups" / "sorvik-2025-02-28.sqlite3";
  write_data_file(damaged, 3);
  damage_table_page(damaged);
  struct Case { fs::path from; const char* to; std::string error; };
  const Case cases[] = {
      {dir / "not-a-backup.sqlite3", "New.sorvik", "That backup is not a valid Bramloft data file."},
      {dir / "missing.sqlite3", "New.sorvik", "That backup is not a valid Bramloft data file."},
      {backup, "Taken.sorvik", "A file with that name already exists. Choose a new name."},
      // It failed to open: the scratch file is open in its place.
      {backup, "Books.sorvik", "A file with that name already exists. Choose a new name."},
      {damaged, "New.sorvik", "Backup failed quick_check (*** in database main ***\nOn tree page"},
  };
  for (const auto& c : cases) {
    auto call = restore(c.from, dir / c.to);
    EXPECT_TRUE(call.error().starts_with(c.error)) << call.error();
    EXPECT_TRUE(call.error().ends_with(c.error.starts_with("Backup failed") ? "); choose another backup." : c.error));
    EXPECT_TRUE(still_on_scratch());
  }
  EXPECT_FALSE(fs::exists(dir / "New.sorvik"));
  EXPECT_EQ(read_text(dir / "Taken.sorvik"), "mine");
  EXPECT_EQ(read_text(dir / "Books.sorvik"), "the damaged file that failed to open");
}

// An open transaction on the current connection blocks the restore, and the transaction is still
// open afterwards, so autocommit stays off.
TEST_F(RestoreBackup, NoRestoreInTheMiddleOfAChange) {
  exec_script(*host.states.db.conn.lock(), "BEGIN; INSERT INTO t VALUES ('pending');");
  EXPECT_EQ(restore(backup, dir / "New.sorvik").error(),
            "The data file has a change in progress; try again when it has been saved.");
  EXPECT_TRUE(still_on_scratch());
  EXPECT_FALSE(fs::exists(dir / "New.sorvik"));
  EXPECT_FALSE(sqlite3_get_autocommit(host.states.db.conn.lock()->get()));
}

// unless_it_waits_on gives no answer if the call blocks on the FIFO. The restore must instead
// reject it at once with the same words as any non-backup file.
TEST_F(RestoreBackup, AFifoIsRefusedWithoutWaitingForAWriter) {
  const fs::path fifo = dir / "Books.backups" / "sorvik-2025-03-02.sqlite3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto answer = unless_it_waits_on(fifo, [&] { return restore(fifo, dir / "New.sorvik").error(); });
  ASSERT_TRUE(answer) << "the restore waited on the FIFO";
  EXPECT_EQ(*answer, "That backup is not a valid Bramloft data file.");
  EXPECT_TRUE(still_on_scratch());
  EXPECT_FALSE(fs::exists(dir / "New.sorvik"));
}

// Another open handle on Held.sqlite3 keeps the restored copy from opening. The host reports the
// busy message, keeps the damaged path as current, and never writes recent.json.
TEST_F(RestoreBackup, ACopyThatCannotBeOpenedLeavesTheScratchFileOpen) {
  write_data_file(dir / "Held.sqlite3", 3);
  auto held = open_data_file(dir / "Held.sqlite3", install_page_guard);  // its lock file is the restored copy's too
  ASSERT_TRUE(held);
  EXPECT_EQ(restore(backup, dir / "Held.sorvik").error(), kFileBusyMessage);
  EXPECT_TRUE(still_on_scratch());
  EXPECT_EQ(*host.states.db.current_path.lock(), dir / "Books.sorvik");
  EXPECT_FALSE(fs::exists(dir / "recent.json"));
}
