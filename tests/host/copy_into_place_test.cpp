#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>

#include "base/temporary_file.h"
#include "data_file_fixtures.h"
#include "full_disk_vfs.h"
#include "data_files/daily_backup.h"
#include "data_files/leftover_copies.h"
#include "data_files/quick_check.h"
#include "data_files/restore_backup.h"
#include "data_files/vacuum_into.h"
#include "main/setup_app.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using Names = std::set<std::string>;

namespace {

Names temporary_names_in(const fs::path& folder) {
  Names names;
  for (const auto& name : names_in(folder))
    if (is_temporary_name(name)) names.insert(name);
  return names;
}

// A data file of several megabytes, so that a copy of it takes long enough to be killed halfway.
void write_large_data_file(const fs::path& path) {
  write_data_file(path, 3);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec_script(db, "INSERT INTO t SELECT x || x FROM t; INSERT INTO t SELECT x FROM t; INSERT INTO t SELECT x FROM t; "
                  "INSERT INTO t SELECT x FROM t; INSERT INTO t SELECT x FROM t; INSERT INTO t SELECT x FROM t;");
  sqlite3_close(db);
}

// Runs `work` in a child process and kills it after a random wait, or lets it finish.
template <class Work>
void run_and_kill(std::mt19937& random, Work work) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    char go = 1;
    (void)!::write(ready[1], &go, 1);
    work();
    std::_Exit(0);
  }
  ::close(ready[1]);
  char go = 0;
  (void)!::read(ready[0], &go, 1);
  ::close(ready[0]);
  ::usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

// A file at `path` is a whole data file, or there is none. It is opened as the next open does:
// a kill while the restored file's first open switched it to WAL leaves a hot journal, which only
// a connection that may write rolls back.
void expect_whole_or_absent(const fs::path& path) {
  if (!fs::exists(path)) return;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  SqliteHandle db(raw);
  ASSERT_EQ(rc, SQLITE_OK) << path;
  auto check = quick_check_first_row(db.get());
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->value_or(""), "ok") << path;
}

}  // namespace

TEST(TemporaryFile, NamesFitTheSystemLimitWithSqlitesJournalBesideThem) {
  TempFolder dir;
  const std::string accented = "é";
  for (std::string name : {std::string("a"), std::string(200, 'b'), std::string(237, 'c'), std::string(255, 'd'),
                           std::string(1, 'e') + [&] { std::string s; for (int i = 0; i < 127; ++i) s += accented; return s; }()}) {
    SCOPED_TRACE(name.size());
    auto made = create_temporary_beside(dir / name, 0600);
    ASSERT_TRUE(made) << std::strerror(made.error());
    const std::string made_name = made->path.filename().string();
    EXPECT_LE(made_name.size() + kJournalSuffix.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_EQ(made->path.parent_path(), dir.path());
    EXPECT_TRUE(is_temporary_name(made_name));
    EXPECT_TRUE(is_temporary_name(made_name + "-journal"));
    ::unlink(made->path.c_str());
  }
  for (const char* other : {"Books.sorvik", ".Books.sorvik.AbC123", ".Books.sorvik.0123456789ab.bramloft-part.csv",
                            "Books.sorvik.0123456789ab.bramloft-part", ".Books.sorvik.0123456789AB.bramloft-part"})
    EXPECT_FALSE(is_temporary_name(other)) << other;
}

TEST(CopyIntoPlace, CopiesToTheLongestNamesTheSystemAllows) {
  TempFolder dir;
  write_data_file(dir / "Books.sorvik", 3);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "Books.sorvik").c_str(), &raw), SQLITE_OK);
  Connection conn;
  conn.db.reset(raw);
  for (std::size_t length : {237u, 246u, 255u}) {
    const fs::path target = dir / std::string(length, 'c');
    auto copied = vacuum_into(conn, target);
    ASSERT_TRUE(copied) << length << ": " << copied.error();
    expect_whole_or_absent(target);
    EXPECT_TRUE(fs::exists(target));
  }
  EXPECT_TRUE(temporary_names_in(dir.path()).empty());
}

// A kill at any moment of a restore, a backup or a "save a copy" leaves no half-written file at the
// name, and the next open clears what the copy left hidden beside it.
TEST(CopyIntoPlace, AKillAtAnyMomentLeavesNoBrokenFileAndTheNextOpenClearsTheRest) {
  TempFolder dir;
  const fs::path backup = dir / "Books.backups" / "sorvik-2025-03-01.sqlite3";
  fs::create_directories(backup.parent_path());
  write_large_data_file(backup);
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const fs::path restored = dir / ("Restored" + std::to_string(round) + ".sorvik");
    const fs::path copy = dir / ("Copy" + std::to_string(round) + ".sorvik");
    run_and_kill(random, [&] {
      sqlite3* raw = nullptr;
      sqlite3_open(":memory:", &raw);
      Guarded<Connection> scratch;
      scratch.lock()->db.reset(raw);
      (void)restore_backup(scratch, backup, restored, install_page_guard);
    });
    run_and_kill(random, [&] {
      sqlite3* raw = nullptr;
      sqlite3_open(backup.c_str(), &raw);
      Connection conn;
      conn.db.reset(raw);
      (void)vacuum_into(conn, copy);
    });
    expect_whole_or_absent(restored);
    expect_whole_or_absent(copy);
  }
  write_data_file(dir / "Next.sorvik", 0);
  ASSERT_TRUE(open_data_file(dir / "Next.sorvik", install_page_guard));
  EXPECT_EQ(temporary_names_in(dir.path()), Names{});
}

TEST(LeftoverCopies, OnlyUnheldFilesOfTheCopiesOwnPatternGo) {
  TempFolder dir;
  const fs::path folder = dir / "Books.backups";
  fs::create_directories(folder);
  auto held = create_temporary_beside(dir / "Other.sorvik", 0600);
  ASSERT_TRUE(held);
  auto left = create_temporary_beside(folder / "sorvik-2025-03-01.sqlite3", 0600);
  ASSERT_TRUE(left);
  const fs::path left_path = left->path;
  left->fd.close();
  write_text(left_path.native() + "-journal", "journal");
  const std::string lone_journal = ".Gone.sorvik.0123456789ab.bramloft-part-journal";
  write_text(dir / lone_journal, "journal");
  for (const char* earlier : {".sorvik-2025-03-01.sqlite3.Ab3xYz", ".sorvik-2025-03-01.sqlite3.Ab3xYz-journal",
                              ".sorvik-2025-03-01-142530-before-import.sqlite3.q1W2e3"})
    write_text(folder / earlier, "half a backup");
  write_text(folder / ".notes.sqlite3.Ab3xYz", "not a backup's name");
  for (const char* foreign : {".Books.sorvik.AbC123", "notes.bramloft-part", ".rsync.0123456789ab.part"})
    write_text(dir / foreign, "not ours");
  write_data_file(dir / "Books.sorvik", 0);
  ASSERT_TRUE(open_data_file(dir / "Books.sorvik", install_page_guard));
  EXPECT_EQ(names_in(folder), Names{".notes.sqlite3.Ab3xYz"});
  EXPECT_EQ(temporary_names_in(dir.path()), Names{held->path.filename().string()});
  for (const char* foreign : {".Books.sorvik.AbC123", "notes.bramloft-part", ".rsync.0123456789ab.part"})
    EXPECT_TRUE(fs::exists(dir / foreign)) << foreign;
}

// The program keeps a record of its copies in progress, so that a copy killed in any folder is
// cleared at the next start. Only what a record names goes, and only while it is still an unheld
// file of a copy's own name: nothing the user put there, even where a record names it.
TEST(CopyRecords, TheNextStartClearsWhatAKilledCopyLeftInAnyFolder) {
  TempFolder dir;
  ScopedEnv no_db{"SORVIK_DB", std::nullopt};
  const fs::path app = dir / "app", elsewhere = dir / "Elsewhere", books = dir / "Books.sorvik";
  fs::create_directories(elsewhere);
  write_large_data_file(books);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)setup_app(app);
    FullDiskVfs stalled(elsewhere, 1 << 20, true);
    sqlite3* raw = nullptr;
    sqlite3_open(books.c_str(), &raw);
    Connection conn;
    conn.db.reset(raw);
    (void)vacuum_into(conn, elsewhere / "Copy.sorvik");
    std::_Exit(0);
  }
  while (temporary_names_in(elsewhere).empty()) ::usleep(1000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  const std::string unrecorded = ".Notes.sorvik.0123456789ab.bramloft-part";
  const std::string linked = ".Link.sorvik.0123456789ab.bramloft-part";
  write_text(elsewhere / unrecorded, "not recorded");
  write_text(elsewhere / "mine.txt", "the user's");
  fs::create_symlink(elsewhere / "mine.txt", elsewhere / linked);
  for (const auto& named : {elsewhere / "mine.txt", elsewhere / linked})
    write_text(app / "copies-in-progress" / (named.filename().string() + ".part-record"), named.string());

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(setup_app(app));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(names_in(elsewhere), (Names{unrecorded, linked, "mine.txt"}));
  EXPECT_EQ(read_text(elsewhere / "mine.txt"), "the user's");
  EXPECT_EQ(names_in(app / "copies-in-progress"), Names{});
}
