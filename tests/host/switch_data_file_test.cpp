/*
 * Tests the switch command's open, saveas and new modes, and restore_backup, through a TestHost
 * whose fixture makes one data file current. Most tests compare a Snapshot taken before and after
 * a call: the current path, the file the connection really has open, the recent list and whether a
 * failed open is recorded. A success moves all of these to the target and frees the old file's
 * lock, while a refusal leaves them as they were. Locks are checked two ways: through the
 * program's lock file, and by a forked child probing SQLite's own POSIX lock range. Full-disk
 * cases run the calls under FullDiskVfs with a byte budget, and the plain copy runs under a file
 * size rlimit.
 */
#include "data_files/switch_data_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/statement.h"
#include "data_file_fixtures.h"
#include "full_disk_vfs.h"
#include "data_files/daily_backup.h"
#include "data_files/open_data_file.h"
#include "data_files/recent_files.h"
#include "sql_guard/page_guard.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Whether another process sees SQLite's shared lock on the data file (the range SQLite locks
// on its own file with POSIX locks, which any close of the file in this process drops).
bool other_process_sees_sqlite_lock(const fs::path& data_file) {
  constexpr off_t kSharedFirst = 0x40000002;
  constexpr off_t kSharedSize = 510;
  // A child process is needed because POSIX record locks held by this process never conflict with
  // its own probe; only another process sees them.
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(data_file.c_str(), O_RDWR);
    struct flock probe {};
    // F_GETLK with a write lock asks whether any lock, shared or exclusive, would block it; the
    // kernel sets l_type to F_UNLCK when nothing would.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSharedFirst;
    probe.l_len = kSharedSize;
    ::fcntl(fd, F_GETLK, &probe);
    ::_exit(probe.l_type != F_UNLCK ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Only exit code 1 means a lock was seen; a child that crashed or ended in any other way counts
  // as not seeing one.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// True only when the lock file of data_file opens and try_lock succeeds right now; a lock file
// that fails to open counts as held.
bool lock_is_free(const fs::path& data_file) {
  auto lock = LockFile::open(lock_path(data_file));
  return lock && lock->try_lock();
}

class SwitchDataFile : public ::testing::Test {
 protected:
  // dir is declared before books because books is built from it, and members are initialised in
  // declaration order.
  TempFolder dir;
  TestHost host;
  const fs::path books = dir / "Books.sorvik";

  // Each test starts with Books current at user version 3 and listed in the recent file, and with
  // a failed open recorded, so tests can see whether a switch clears that record.
  void SetUp() override {
    write_data_file(books, 3);
    use_data_file(host.states, books, dir / "recent.json");
    add_recent_file(dir / "recent.json", books.string());
    *host.states.fail.record.lock() = FailedOpen{"/gone.sorvik", "boom"};
  }

  // Everything a switch may change, to compare before and after.
  struct Snapshot {
    fs::path current_path, open_file;
    std::string recent;
    bool failure_recorded;
    bool operator==(const Snapshot&) const = default;
  };
  // The open file is read from SQLite's connection rather than from the host state, so a test sees
  // when the two disagree.
  Snapshot snapshot() {
    return {*host.states.db.current_path.lock(), sqlite3_db_filename(host.states.db.conn.lock()->get(), "main"),
            read_text(dir / "recent.json"), host.states.fail.record.lock()->has_value()};
  }

  // The arguments of a switch to `path`, once the user has chosen it in a dialog.
  json switch_args(const char* mode, const fs::path& path) {
    // Registers the path with the host as chosen before the call names it.
    host.pick(path);
    return {{"mode", mode}, {"path", path.string()}};
  }
};

}  // namespace

TEST_F(SwitchDataFile, EachModeMovesConnectionPathLockAndRecentList) {
  write_data_file(dir / "Other.sqlite3", 2);
  struct Case { const char* mode; const char* target; std::int64_t version; };
  // The modes run in turn on one host, each starting from the file the previous one made current.
  // saveas copies Books and so keeps version 3, open keeps Other's 2, and new makes a file at 16.
  for (auto c : {Case{"saveas", "Copy.sorvik", 3}, Case{"open", "Other.sqlite3", 2}, Case{"new", "Fresh.sorvik", 16}}) {
    const fs::path before = *host.states.db.current_path.lock();
    const fs::path target = dir / c.target;
    EXPECT_EQ(host.call("db_switch", switch_args(c.mode, target)).value(), "null") << c.mode;
    auto s = snapshot();
    EXPECT_EQ(s.current_path, target);
    EXPECT_EQ(s.open_file, target);
    EXPECT_FALSE(s.failure_recorded);
    EXPECT_EQ(read_recent_files(dir / "recent.json").front(), target.string());
    EXPECT_EQ(query_user_version(*host.states.db.conn.lock()).value(), c.version) << c.mode;
    // The old file's lock is released but its lock file stays on disk, while the target's lock is
    // held.
    EXPECT_TRUE(lock_is_free(before)) << c.mode;
    EXPECT_TRUE(fs::exists(lock_path(before))) << c.mode;
    EXPECT_FALSE(lock_is_free(target)) << c.mode;
  }
  // Newest first: Fresh, Other, Copy, then the original Books.
  EXPECT_EQ(read_recent_files(dir / "recent.json"),
            (std::vector<std::string>{(dir / "Fresh.sorvik").string(), (dir / "Other.sqlite3").string(),
                                      (dir / "Copy.sorvik").string(), books.string()}));
}

TEST_F(SwitchDataFile, SaveAsCopiesTheOpenDatabase) {
  // The check after the switch runs on the new connection, so finding the row proves the copy took
  // a row written just before it.
  exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('latest')");
  EXPECT_EQ(host.call("db_switch", switch_args("saveas", dir / "Copy.sorvik")).value(), "null");
  auto stmt = prepare_statement(host.states.db.conn.lock()->get(), "SELECT count(*) FROM t WHERE x = 'latest'");
  ASSERT_EQ(sqlite3_step(stmt->get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt->get(), 0), 1);
}

TEST_F(SwitchDataFile, SwitchingBackToAListedFileMovesItFirstWithoutDuplicate) {
  write_data_file(dir / "Other.sorvik", 1);
  ASSERT_EQ(host.call("db_switch", switch_args("open", dir / "Other.sorvik")).value(), "null");
  // Books was already listed; reopening it moves it to the front and does not add a second entry.
  ASSERT_EQ(host.call("db_switch", switch_args("open", books)).value(), "null");
  EXPECT_EQ(read_recent_files(dir / "recent.json"),
            (std::vector<std::string>{books.string(), (dir / "Other.sorvik").string()}));
}

TEST_F(SwitchDataFile, EveryRefusalLeavesEverythingAsItWas) {
  write_text(dir / "notes.txt", std::string(3000, 'n'));
  write_data_file(dir / "Damaged.sorvik", 3);
  damage_table_page(dir / "Damaged.sorvik");
  write_data_file(dir / "Busy.sorvik", 3);
  // This second open holds Busy's lock for the whole test, so opening Busy is refused as busy.
  auto busy = open_data_file(dir / "Busy.sorvik", install_page_guard);
  ASSERT_TRUE(busy);
  fs::create_directory(dir / "Folder.sorvik");
  struct Case { const char* mode; const char* target; std::string error; };
  const std::string not_data = "That is not a Bramloft data file.";
  // Books.sorvik is the open file, so it answers busy. OPEN with notes.txt answers that the name
  // is taken, while OPEN with a free name answers unknown mode, so the target's existence is
  // checked before the mode.
  const Case cases[] = {
      {"open", "Missing.sorvik", not_data},
      {"open", "notes.txt", not_data},
      {"open", "Folder.sorvik", not_data},
      {"open", "Books.sorvik", kFileBusyMessage},
      {"open", "Books.sqlite3", not_data},
      {"open", "Busy.sorvik", kFileBusyMessage},
      {"open", "Damaged.sorvik", "This data file failed SQLite quick_check"},
      {"new", "notes.txt", kNameTakenMessage},
      {"saveas", "Folder.sorvik", kNameTakenMessage},
      {"OPEN", "notes.txt", kNameTakenMessage},
      {"OPEN", "Free.sorvik", "unknown mode OPEN"},
      {"SaveAs", "Free.sorvik", "unknown mode SaveAs"},
  };
  const Snapshot before = snapshot();
  for (const auto& c : cases) {
    auto call = host.call("db_switch", switch_args(c.mode, dir / c.target));
    // starts_with lets a message such as the quick_check one carry further detail after its fixed
    // start.
    EXPECT_TRUE(call.error().starts_with(c.error)) << c.mode << " " << c.target << ": " << call.error();
    EXPECT_EQ(snapshot(), before) << c.mode << " " << c.target;
    // The open file's lock stays held after each refusal.
    EXPECT_FALSE(lock_is_free(books));
  }
  // No refusal made Free.sorvik, and the open connection still takes writes.
  EXPECT_FALSE(fs::exists(dir / "Free.sorvik"));
  exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('still works')");
}

// A new file is made whole, in WAL mode and with the current schema, or not at all: on a disk that
// runs out of room at any point of its making, it is refused with nothing left behind, the recent
// list as it was, and the open file going on.
TEST_F(SwitchDataFile, ANewFileIsMadeWholeOrNotAtAll) {
  const std::string full_disk =
      "There is no room for a new data file on that disk; nothing was made. Free some space there, or choose "
      "another place.";
  int made = 0, refused = 0;
  // Budgets run in bytes from nothing to 4 MiB (1 << 22 = 4194304). The test needs at least one
  // size refused and at least one made, wherever the cut-off lies.
  for (std::int64_t room : {0, 512, 4096, 8192, 12288, 16384, 32768, 65536, 131072, 262144, 1 << 22}) {
    SCOPED_TRACE(room);
    const fs::path full = dir / ("Full" + std::to_string(room));
    fs::create_directory(full);
    const Snapshot before = snapshot();
    // Held in an optional so the limit can be lifted before switching back to Books when a file
    // was made.
    std::optional<FullDiskVfs> disk(std::in_place, full, room);
    auto call = host.call("db_switch", switch_args("new", full / "new.sorvik"));
    if (call.responder->ok()) {
      ++made;
      {
        auto conn = host.states.db.conn.lock();
        EXPECT_EQ(query_text(conn->get(), "PRAGMA journal_mode").value(), "wal");
        EXPECT_EQ(query_user_version(*conn).value(), 16);
      }
      EXPECT_EQ(read_recent_files(dir / "recent.json").front(), (full / "new.sorvik").string());
      // Lifting the limit and reopening Books restores the fixture's state for the next budget.
      disk.reset();
      ASSERT_EQ(host.call("db_switch", switch_args("open", books)).value(), "null");
    } else {
      ++refused;
      EXPECT_EQ(call.error(), full_disk);
      EXPECT_EQ(snapshot(), before);
      // An empty folder means the refused attempt left no file of any kind behind.
      EXPECT_EQ(names_in(full), std::set<std::string>{});
      exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('still works')");
    }
  }
  EXPECT_GT(made, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(SwitchDataFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  const fs::path fifo = dir / "Pipe.sorvik";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Snapshot before = snapshot();
  // unless_it_waits_on gives an empty answer when the call blocks. Opening a FIFO for reading with
  // no writer blocks under POSIX, so an answer shows the switch did not wait.
  auto answer = unless_it_waits_on(fifo, [&] { return host.call("db_switch", switch_args("open", fifo)).error(); });
  ASSERT_TRUE(answer) << "the switch waited on the FIFO";
  EXPECT_EQ(*answer, "That is not a Bramloft data file.");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SwitchDataFile, OpeningTheOpenFileLeavesSqlitesOwnLocksInPlace) {
  fs::create_symlink(books, dir / "Alias.sorvik");
  ASSERT_TRUE(other_process_sees_sqlite_lock(books));
  for (const char* target : {"Books.sorvik", "Alias.sorvik"})
    EXPECT_EQ(host.call("db_switch", switch_args("open", dir / target)).error(), kFileBusyMessage) << target;
  // A refusal that opened and closed Books in this process would drop SQLite's POSIX locks, and
  // this second probe would then miss them.
  EXPECT_TRUE(other_process_sees_sqlite_lock(books));
}

// A switch in the middle of the page's transaction would lose what it wrote so far with the old
// connection and commit the rest in the new file.
TEST_F(SwitchDataFile, NoModeSwitchesInTheMiddleOfAChange) {
  write_data_file(dir / "Other.sorvik", 3);
  // BEGIN without COMMIT leaves a transaction open for every mode to meet.
  exec_script(*host.states.db.conn.lock(), "BEGIN; INSERT INTO t VALUES ('pending');");
  const Snapshot before = snapshot();
  for (const char* mode : {"saveas", "open", "new"}) {
    const fs::path target = dir / (mode == std::string("open") ? "Other.sorvik" : "Copy.sorvik");
    EXPECT_EQ(host.call("db_switch", switch_args(mode, target)).error(),
              "The data file has a change in progress; try again when it has been saved.")
        << mode;
    EXPECT_EQ(snapshot(), before) << mode;
    // Other's lock stays free, so the refused open never took it.
    EXPECT_TRUE(lock_is_free(dir / "Other.sorvik")) << mode;
  }
  EXPECT_FALSE(fs::exists(dir / "Copy.sorvik"));
  // Committing here and counting 2 pending rows shows the refused switches kept the transaction
  // and its first row.
  exec_script(*host.states.db.conn.lock(), "INSERT INTO t VALUES ('pending too'); COMMIT");
  auto stmt = prepare_statement(host.states.db.conn.lock()->get(), "SELECT count(*) FROM t WHERE x LIKE 'pending%'");
  ASSERT_EQ(sqlite3_step(stmt->get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt->get(), 0), 2);
}

TEST_F(SwitchDataFile, MissingArgumentsAreArgumentErrors) {
  EXPECT_EQ(host.call("db_switch", {{"mode", "open"}}).error(),
            "invalid args `path` for command `db_switch`: missing field `path`");
}

// A copy that the disk has no room for, made by "Save a copy as…" or by restoring a backup, is
// refused in the program's words wherever the room runs out (while the copy is written, or while
// it is opened afterwards), and nothing of it is left; the open file goes on.
TEST(CopyOnANearlyFullDisk, IsRefusedInWordsAndLeavesNothing) {
  TempFolder dir;
  const fs::path full = dir / "Full", books = dir / "Books.sorvik", backup = dir / "backup.sqlite3";
  fs::create_directory(full);
  // Opened under the limited disk, the open file's VACUUM INTO writes through it too.
  FullDiskVfs disk(full, std::int64_t{1} << 40);
  TestHost host;
  write_data_file(books, 3);
  write_data_file(backup, 3);
  use_data_file(host.states, books, dir / "recent.json");
  struct Road {
    const char* what;
    const char* command;
    json args;
    const char* refusal;
  };
  const fs::path target = full / "Copy.sorvik";
  const Road roads[] = {
      {"save a copy", "db_switch", {{"mode", "saveas"}, {"path", target.string()}},
       "There is no room on that disk for the copy; nothing was made. Free some space there, or choose another "
       "place."},
      {"restore a backup", "restore_backup", {{"backupPath", backup.string()}, {"newPath", target.string()}},
       "There is no room on that disk for the restored file; nothing was made. Free some space there, or choose "
       "another place."},
  };
  for (const auto& road : roads) {
    int made = 0, refused = 0;
    // Budgets step by 8 KiB from 0 to 320 KiB, which is 41 tries; at least one copy must be made
    // and at least two refused.
    for (std::int64_t room = 0; room <= 320 << 10; room += 8 << 10) {
      SCOPED_TRACE(std::string(road.what) + " with room " + std::to_string(room));
      // The budget is set only around the call and lifted straight after, so switching back to
      // Books and the daily backups run with room.
      full_disk_detail::budget = room;
      host.pick(backup);
      // Both paths are picked on every try, since a restore reads the backup and writes the
      // target.
      host.pick(target);
      auto call = host.call(road.command, road.args);
      full_disk_detail::budget = std::int64_t{1} << 40;
      if (call.responder->ok()) {
        ++made;
        host.pick(books);
        ASSERT_EQ(host.call("db_switch", {{"mode", "open"}, {"path", books.string()}}).value(), "null");
        finish_daily_backups();
        // A made copy is removed so the next budget starts on an empty folder.
        fs::remove_all(full);
        fs::create_directory(full);
        continue;
      }
      ++refused;
      finish_daily_backups();
      EXPECT_EQ(call.error(), road.refusal);
      EXPECT_EQ(names_in(full), std::set<std::string>{});
      // After a refusal the connection still has Books open.
      EXPECT_EQ(fs::path(sqlite3_db_filename(host.states.db.conn.lock()->get(), "main")), books);
    }
    EXPECT_GT(made, 0) << road.what;
    EXPECT_GT(refused, 1) << road.what;
  }

  // The restore's plain copy of the backup file, on a disk that takes only its first bytes.
  auto* earlier = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Caps any file this process writes at 4096 bytes. With SIGXFSZ ignored, a write past the cap
  // fails with an error instead of ending the process.
  const rlimit small{4096, limit.rlim_max};
  host.pick(backup);
  host.pick(target);
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The restore's plain copy of the backup then stops part way; both limits are put back before
  // the checks.
  auto call = host.call(roads[1].command, roads[1].args);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, earlier);
  EXPECT_EQ(call.error(), roads[1].refusal);
  // Even a copy cut short leaves nothing in the folder.
  EXPECT_EQ(names_in(full), std::set<std::string>{});
}
