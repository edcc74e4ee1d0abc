// No command that writes a file the user chose may write over the open data file or land among the
// files that belong to it, however the path is spelled: the export, the new file and the copy of the
// File menu, and the restore of a backup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "base/utc_date.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

// The inode shows whether Books.sorvik is still the same file, and not a new one put at its name.
ino_t inode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Every file under the folder with a hash of its bytes; the SQLite files the connection holds are
// left out, as SQLite itself may touch them.
std::map<fs::path, std::size_t> files_under(const fs::path& folder) {
  std::map<fs::path, std::size_t> files;
  // Symlinks are skipped, so the files behind alias.csv and backups-link are hashed once, under
  // their own names; a hard link is a regular file and is hashed like any other.
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink() || !e.is_regular_file() || name.ends_with("-wal") || name.ends_with("-shm")) continue;
    files[e.path()] = std::hash<std::string>{}(read_text(e.path()));
  }
  return files;
}

class OpenFileFamily : public ::testing::Test {
 protected:
  TempFolder dir;
  TestHost host;
  const fs::path books = dir / "Books.sorvik";
  fs::path backup;

  // Sets up every road to the open file: its WAL beside it, today's backup, a sub folder for a
  // path through "..", a symlink and a hard link to the file, and a folder symlink to its backups
  // folder.
  void SetUp() override {
    write_data_file(books, 3);
    use_data_file(host.states, books, dir / "recent.json");
    finish_daily_backups();
    backup = dir / "Books.backups" / ("sorvik-" + today_utc() + ".sqlite3");
    // Both must exist, so that the cases naming the backup and the WAL point at real files.
    ASSERT_TRUE(fs::exists(backup));
    ASSERT_TRUE(fs::exists(books.native() + "-wal"));
    fs::create_directory(dir / "sub");
    fs::create_symlink(books, dir / "alias.csv");
    fs::create_hard_link(books, dir / "hard.csv");
    fs::create_directory_symlink(dir / "Books.backups", dir / "backups-link");
  }

  CallOutcome export_to(const fs::path& target) {
    // Each command first has its target picked: the export through pick_path in save mode, the
    // others through host.pick, with the restore picking the backup before the new path.
    host.platform.picked = target.string();
    host.call("pick_path", {{"mode", "save"}, {"title", "Export CSV"}, {"exts", {"csv"}}}).value();
    return host.call("write_text_file", {{"path", target.string()}, {"contents", "Date,Amount\r\n"}});
  }
  CallOutcome switch_to(const char* mode, const fs::path& target) {
    host.pick(target);
    return host.call("db_switch", {{"mode", mode}, {"path", target.string()}});
  }
  CallOutcome restore_to(const fs::path& target) {
    host.pick(backup);
    host.pick(target);
    return host.call("restore_backup", {{"backupPath", backup.string()}, {"newPath", target.string()}});
  }
};

}  // namespace

TEST_F(OpenFileFamily, NoCommandWritesOverTheOpenFileOrAmongItsOwn) {
  const std::string is_open = " is the open data file; choose another name.";
  const std::string belongs = " belongs to the open data file Books.sorvik; choose another name.";
  const std::string in_backups =
      " would be in the backups folder of the open data file Books.sorvik; choose another folder.";
  struct Case {
    fs::path target;
    std::string error;
  };
  const Case cases[] = {
      {books, "Books.sorvik" + is_open},
      {dir / "sub" / ".." / "Books.sorvik", "Books.sorvik" + is_open},
      {dir / "alias.csv", "alias.csv" + is_open},
      {dir / "hard.csv", "hard.csv" + is_open},
      {dir / "Books.lock", "Books.lock" + belongs},
      {dir / "Books.sorvik-wal", "Books.sorvik-wal" + belongs},
      {dir / "Books.sorvik-shm", "Books.sorvik-shm" + belongs},
      {dir / "Books.sorvik-journal", "Books.sorvik-journal" + belongs},
      {backup, backup.filename().string() + in_backups},
      {dir / "Books.backups" / "report.sorvik", "report.sorvik" + in_backups},
      {dir / "backups-link" / "report.sorvik", "report.sorvik" + in_backups},
  };
  const std::function<CallOutcome(const fs::path&)> commands[] = {
      [&](const fs::path& t) { return export_to(t); },
      [&](const fs::path& t) { return switch_to("new", t); },
      [&](const fs::path& t) { return switch_to("saveas", t); },
      [&](const fs::path& t) { return restore_to(t); },
  };
  const auto files_before = files_under(dir.path());
  const ino_t inode_before = inode_of(books);
  // Each of the four commands is tried on each target; the refusal text must match exactly, and
  // the host must stay on Books.sorvik after every one.
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < std::size(commands); ++i) {
      SCOPED_TRACE(c.target.string() + " command " + std::to_string(i));
      EXPECT_EQ(commands[i](c.target).error(), c.error);
      EXPECT_EQ(*host.states.db.current_path.lock(), books);
    }
  }
  // After all the refusals, every file's bytes, the data file's inode and the connection's file
  // are unchanged, and the connection still takes writes.
  EXPECT_EQ(files_under(dir.path()), files_before);
  EXPECT_EQ(inode_of(books), inode_before);
  EXPECT_EQ(fs::path(sqlite3_db_filename(host.states.db.conn.lock()->get(), "main")), books);
  exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('still written to the file')");
}

TEST_F(OpenFileFamily, FilesBesideThatAreNotItsOwnAreWritten) {
  // Names that only begin like the open file's are not its own: each one is written, and the
  // export answers "null".
  for (const char* name : {"Books.csv", "Books.sorvik.csv", "Books.backups.csv"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(export_to(dir / name).value(), "null");
    EXPECT_EQ(read_text(dir / name), "Date,Amount\r\n");
  }
}
