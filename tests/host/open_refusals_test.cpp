// What opening a data file refuses to touch, what it still takes as a new data file, and the words
// it says when a file cannot be opened.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

#include "base/utc_date.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "flipping_link_vfs.h"
#include "full_disk_vfs.h"
#include "main/setup_app.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;

namespace {

using Make = std::function<void(const fs::path&)>;

// Every file of a folder with its bytes: what "nothing was changed" means, beside the file too.
std::map<std::string, std::string> contents_of(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& e : fs::directory_iterator(folder)) contents[e.path().filename().string()] = read_text(e.path());
  return contents;
}

void write_sqlite(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec_script(db, sql);
  sqlite3_close(db);
}

// A program that ran `sql` on the file in WAL mode and was killed (or is still running): what it
// wrote is in the WAL beside the file, and the main file holds no schema.
void killed_in_wal(const fs::path& path, const std::string& sql) {
  // A backup copying on another thread at the fork would leave the child waiting on its locks.
  finish_daily_backups();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::_Exit(sqlite3_exec(db, ("PRAGMA journal_mode = WAL;" + sql).c_str(), nullptr, nullptr, nullptr));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::file_size(path.native() + "-wal") > 0);
}

std::int64_t count_of(const Connection& conn, const std::string& sql) {
  auto stmt = prepare_statement(conn.get(), sql);
  EXPECT_TRUE(stmt && sqlite3_step(stmt->get()) == SQLITE_ROW);
  return stmt ? sqlite3_column_int64(stmt->get(), 0) : -1;
}

// What the set-up hook does when it starts on `file` (named by SORVIK_DB): the failure it records
// (empty when none) and the file it then runs on.
struct StartUp {
  std::string failure;
  fs::path open_file;
};

StartUp start_on(const fs::path& file, const fs::path& app) {
  ScopedEnv db("SORVIK_DB", file.string());
  ::testing::internal::CaptureStderr();
  auto started = setup_app(app);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(started);
  if (!started) return {};
  auto failure = *(*started)->fail.record.lock();
  return {failure ? failure->failed_message : "", sqlite3_db_filename((*started)->db.conn.lock()->get(), "main")};
}

// The answer of the File menu's "open" of `file`, on a host running on Books.sorvik beside it.
std::string switch_answer(const fs::path& file) {
  TestHost host;
  use_data_file(host.states, file.parent_path() / "Books.sorvik", file.parent_path() / "recent.json");
  host.pick(file);
  return host.call("db_switch", {{"mode", "open"}, {"path", file.string()}}).error();
}

struct ForeignFile {
  const char* what;
  Make make;
};

// Another program that keeps `path`, a WAL database whose tables are only in its WAL, under an
// exclusive lock (SQLite's locking_mode EXCLUSIVE: no WAL index on disk) while the object lives, and
// then ends without a checkpoint, as when it is killed.
class HeldExclusively {
 public:
  explicit HeldExclusively(const fs::path& path) {
    finish_daily_backups();
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      const int rc = sqlite3_exec(db,
                                  "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; CREATE TABLE x(a); "
                                  "INSERT INTO x VALUES (1);",
                                  nullptr, nullptr, nullptr);
      char answer = rc == SQLITE_OK ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      (void)!::read(release[0], &answer, 1);
      std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char answer = 'n';
    held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    release_ = release[1];
  }
  ~HeldExclusively() {
    ::close(release_);
    int status = 0;
    if (child_ > 0) ::waitpid(child_, &status, 0);
  }
  HeldExclusively(const HeldExclusively&) = delete;
  HeldExclusively& operator=(const HeldExclusively&) = delete;

  bool held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};

const ForeignFile kForeignFiles[] = {
    {"a table x", [](const fs::path& p) { write_sqlite(p, "CREATE TABLE x(a); INSERT INTO x VALUES (1);"); }},
    {"a browser's history: a meta table and a schema version",
     [](const fs::path& p) {
       write_sqlite(p, "CREATE TABLE meta(key LONGVARCHAR PRIMARY KEY, value LONGVARCHAR);"
                       "CREATE TABLE urls(id INTEGER PRIMARY KEY, url LONGVARCHAR); PRAGMA user_version = 46;");
     }},
    {"its tables only in the WAL of its running program",
     [](const fs::path& p) { killed_in_wal(p, "CREATE TABLE x(a); INSERT INTO x VALUES (1);"); }},
};

constexpr const char* kRefusal =
    "other.db is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a "
    "new one.";

}  // namespace

// Neither at start-up nor through the File menu is another program's database touched: the
// refusal comes before the lock file is made and before SQLite writes a byte.
TEST(ForeignFile, IsRefusedAtStartUpAndBySwitchAndStaysAsItWas) {
  for (const auto& file : kForeignFiles) {
    SCOPED_TRACE(file.what);
    TempFolder dir;
    const fs::path photos = dir / "photos", other = photos / "other.db";
    fs::create_directory(photos);
    file.make(other);
    const auto before = contents_of(photos);
    const auto started = start_on(other, dir / "app");
    EXPECT_EQ(started.failure, kRefusal);
    EXPECT_EQ(started.open_file.filename(), "_recovery_scratch.sqlite3");
    EXPECT_EQ(contents_of(photos), before);

    TestHost host;
    use_data_file(host.states, dir / "Books.sorvik", dir / "recent.json");
    host.pick(other);
    EXPECT_EQ(host.call("db_switch", {{"mode", "open"}, {"path", other.string()}}).error(), kRefusal);
    EXPECT_EQ(*host.states.db.current_path.lock(), dir / "Books.sorvik");
    EXPECT_EQ(contents_of(photos), before);
  }
}

TEST(ForeignFile, NewAndEmptyFilesAndDataFilesKilledMidWayStillOpen) {
  struct Case {
    const char* what;
    Make make;
    std::int64_t version, tables;
  };
  const std::int64_t data_tables = kDataFileTables.size();
  const Case cases[] = {
      {"a new file", [](const fs::path&) {}, 0, 0},
      {"an empty file", [](const fs::path& p) { write_text(p, ""); }, 0, 0},
      {"an empty SQLite file", [](const fs::path& p) { write_sqlite(p, "CREATE TABLE gone(a); DROP TABLE gone;"); },
       0, 0},
      {"a data file killed before its first checkpoint",
       [](const fs::path& p) { killed_in_wal(p, data_file_tables_sql() + "PRAGMA user_version = 15;"); }, 15,
       data_tables},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    c.make(dir / "Books.sorvik");
    auto opened = open_data_file(dir / "Books.sorvik", install_page_guard);
    ASSERT_TRUE(opened) << c.what << ": " << opened.error();
    EXPECT_EQ(query_user_version(opened->conn).value(), c.version) << c.what;
    EXPECT_EQ(count_of(opened->conn, "SELECT count(*) FROM sqlite_schema"), c.tables) << c.what;
  }
}

TEST(OpenFailureTexts, SayWhatHappenedAndWhatToDo) {
  constexpr const char* kFull =
      "The disk this data file is on is full, so it cannot be opened. Free some space on that disk, then open the "
      "file again.";
  struct Case {
    const char* what;
    Make make;
    bool full_disk;
    const char* error;
  };
  const Case cases[] = {
      {"a truncated data file",
       [](const fs::path& p) {
         write_data_file(p, 3);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       false,
       "This data file is damaged (database disk image is malformed). Restore from the newest file in the .backups "
       "folder next to the data file."},
      {"a new file on a full disk", [](const fs::path&) {}, true, kFull},
      // SQLite then fails to grow the WAL index, with "disk I/O error".
      {"a data file in WAL mode on a full disk",
       [](const fs::path& p) {
         write_data_file(p, 3);
         write_sqlite(p, "PRAGMA journal_mode = WAL");
       },
       true, kFull},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const fs::path books = dir / "Books.sorvik";
    c.make(books);
    const auto before = names_in(dir.path());
    std::optional<FullDiskVfs> disk;
    if (c.full_disk) disk.emplace(dir.path(), 0);
    auto opened = open_data_file(books, install_page_guard);
    ASSERT_FALSE(opened) << c.what;
    EXPECT_EQ(opened.error(), c.error) << c.what;
    // Neither the lock file nor SQLite's WAL and WAL index that the open made stay behind.
    EXPECT_EQ(names_in(dir.path()), before) << c.what;
  }
}

constexpr const char* kDamagedHeader =
    "This data file is damaged (its header cannot be read). Restore from the newest file in the .backups folder "
    "next to the data file.";

// A data file with the byte at `offset` of its header set to `value`.
Make damaged_at(std::streamoff offset, char value) {
  return [=](const fs::path& p) {
    write_data_file(p, 3);
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f << value;
  };
}

// A new data file on a disk that runs out of room while SQLite makes it is refused in the full
// disk's words, and nothing of it is left: neither the file nor what SQLite put beside it.
TEST(OpenFailureTexts, ANewFileOnANearlyFullDiskLeavesNothing) {
  constexpr const char* kFull =
      "The disk this data file is on is full, so it cannot be opened. Free some space on that disk, then open the "
      "file again.";
  int refused = 0;
  for (std::int64_t room : {0, 4096, 8192, 12288, 16384, 24576, 32768}) {
    SCOPED_TRACE(room);
    TempFolder dir;
    FullDiskVfs disk(dir.path(), room);
    auto opened = open_data_file(dir / "books.sqlite3", install_page_guard);
    if (opened) continue;
    ++refused;
    EXPECT_EQ(opened.error(), kFull);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
  }
  EXPECT_GT(refused, 1);
}

// At start-up and through the File menu alike, a file without the SQLite header is no data file,
// and one with it that SQLite cannot read is a damaged one, to be restored from its backups.
TEST(OpenFailureTexts, EveryRoadSaysTheSameOfAFileThatIsNoDataFile) {
  constexpr const char* kNotData = "That is not a Bramloft data file.";
  struct Case {
    const char* what;
    Make make;
    const char* error;
  };
  const Case cases[] = {
      {"a text file", [](const fs::path& p) { write_text(p, std::string(3000, 't')); }, kNotData},
      {"a data file whose first page is gone",
       [](const fs::path& p) {
         write_data_file(p, 3);
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary) << std::string(4096, '\0');
       },
       kNotData},
      {"a data file whose header is damaged", damaged_at(21, '\0'),
       "This data file is damaged (its first page cannot be read). Restore from the newest file in the .backups "
       "folder next to the data file."},
      {"a data file whose header's write version is damaged", damaged_at(18, '\xff'), kDamagedHeader},
      {"a data file whose header's schema format is damaged", damaged_at(47, '\xff'), kDamagedHeader},
      {"a data file whose header's text encoding is damaged", damaged_at(59, '\xff'), kDamagedHeader},
      {"a data file whose header's text encoding is UTF-16", damaged_at(59, '\x02'), kDamagedHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path file = dir / "Damaged.sorvik";
    c.make(file);
    EXPECT_EQ(start_on(file, dir / "app").failure, c.error);
    EXPECT_EQ(switch_answer(file), c.error);
  }
}

// A folder or a named pipe at the data file's path is refused before anything is made beside it; a
// pipe is never opened, so the start does not wait for a writer.
TEST(OpenFailureTexts, AFolderOrAPipeIsRefusedAndNothingIsMade) {
  TempFolder dir;
  fs::create_directory(dir / "folder.sorvik");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const auto before = names_in(dir.path());
  const std::pair<const char*, const char*> cases[] = {{"folder.sorvik", "a folder"}, {"fifo", "a named pipe"}};
  for (const auto& [name, kind] : cases) {
    auto opened = unless_it_waits_on(dir / "fifo", [&] { return open_data_file(dir / name, install_page_guard); });
    ASSERT_TRUE(opened) << name << " waited on the FIFO";
    ASSERT_FALSE(*opened) << name;
    EXPECT_EQ(opened->error(), std::string(name) + " is " + kind +
                                   ", not a Bramloft data file; nothing was changed. Open a Bramloft data file, or "
                                   "start a new one.");
  }
  EXPECT_EQ(names_in(dir.path()), before);
}

// A database whose tables are only in its WAL is read from a private copy in the temporary folder;
// when that folder cannot take the copy, the check is not done, and the open is refused unchanged.
TEST(ForeignFile, ACheckThatCannotBeCompletedRefusesAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& temp)> tmpdir;
    bool full;
    const char* trouble;
  };
  const Case cases[] = {
      {"a temporary folder that does not exist", [](const fs::path& t) { return (t / "gone").string(); }, false,
       "the temporary folder does not exist"},
      {"a temporary folder that is a file",
       [](const fs::path& t) {
         write_text(t / "file", "");
         return (t / "file").string();
       },
       false, "the temporary folder does not exist"},
      {"a full temporary folder", [](const fs::path& t) { return t.string(); }, true,
       "there is no room in the temporary folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path photos = dir / "photos", other = photos / "other.db";
    fs::create_directory(photos);
    fs::create_directory(dir / "temp");
    killed_in_wal(other, "CREATE TABLE x(a); INSERT INTO x VALUES (1);");
    const auto before = contents_of(photos);
    ScopedEnv tmpdir("TMPDIR", c.tmpdir(dir / "temp"));
    // A file-size limit makes the copy fail as a full disk would.
    auto* earlier = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{c.full ? 16 : limit.rlim_cur, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto opened = open_data_file(other, install_page_guard);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, earlier);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), std::string("other.db could not be checked before opening, because ") + c.trouble +
                                  "; nothing was changed. Make room in the temporary folder, or set TMPDIR to a "
                                  "folder with room, then open the file again.");
    EXPECT_EQ(contents_of(photos), before);
    EXPECT_TRUE(fs::is_empty(dir / "temp") || !c.full);
  }
}

// SQLite reads a name that begins "file:" as a URI: the open, the day's backup and its copy would
// then reach another file than the one named.
TEST(ForeignFile, APathIsNeverReadAsAUri) {
  TempFolder dir;
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  write_sqlite(dir / "hist.db", "CREATE TABLE meta(key LONGVARCHAR PRIMARY KEY, value LONGVARCHAR);"
                                "CREATE TABLE urls(id INTEGER PRIMARY KEY, url LONGVARCHAR);");
  write_data_file(dir / "file:books.sorvik", 3);
  const auto history = read_text(dir / "hist.db");
  const auto started = start_on("file:hist.db", dir / "app");
  EXPECT_EQ(started.failure, "");
  EXPECT_EQ(started.open_file, dir / "file:hist.db");
  auto opened = open_data_file("file:books.sorvik", install_page_guard);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(query_user_version(opened->conn).value(), 3);
  finish_daily_backups();
  // An absolute path may begin with two slashes, which a URI would read as a host's name.
  EXPECT_TRUE(open_data_file("/" + (dir / "slashes.sorvik").string(), install_page_guard));
  fs::current_path(cwd);
  EXPECT_EQ(read_text(dir / "hist.db"), history);
  EXPECT_TRUE(fs::exists(dir / "file:books.backups" / ("sorvik-" + today_utc() + ".sqlite3")));
  for (const char* name : {"hist.lock", "hist.backups", "hist.db-wal", "hist.db-shm", "books.sorvik", "books.backups"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// Another program may put its database at the path after the check: the file the connection opened
// is checked again before anything is written to it.
TEST(ForeignFile, AFileSwappedAfterItsCheckIsRefusedUnchanged) {
  TempFolder dir;
  const fs::path photos = dir / "photos", app = dir / "app";
  fs::create_directory(photos);
  fs::create_directory(app);
  write_sqlite(app / "empty.sqlite3", "CREATE TABLE gone(a); DROP TABLE gone;");
  kForeignFiles[1].make(photos / "history.db");
  const auto before = contents_of(photos);
  std::optional<FlippingLinkVfs> swapped;
  swapped.emplace(app / "other.db", app / "empty.sqlite3", photos / "history.db");
  auto opened = open_data_file(app / "other.db", install_page_guard);
  EXPECT_GE(swapped->flips(), 2);
  swapped.reset();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), kRefusal);
  EXPECT_EQ(contents_of(photos), before);
}

// Another program's database that it holds under an exclusive lock, its tables only in its WAL, is
// refused in words and left as it was, whatever road reaches it: a link in another folder (its WAL
// lies beside the file, not the link), or a link flipped to it once the file behind it was checked
// (the opened file is read without a lock, so the holder's lock cannot pass it off as checked), even
// when that read needs a temporary folder that is not there.
TEST(ForeignFile, AHeldDatabaseIsRefusedUnchangedWhateverRoadReachesIt) {
  struct Case {
    const char* what;
    bool flipped, no_temporary_folder;
    std::string error;
  };
  const Case cases[] = {
      {"a link in another folder", false, false, kRefusal},
      {"a link flipped to it after the check", true, false, kRefusal},
      {"a link flipped to it, and no temporary folder", true, true,
       "other.db could not be checked before opening, because the temporary folder does not exist; nothing was "
       "changed. Make room in the temporary folder, or set TMPDIR to a folder with room, then open the file again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const fs::path photos = dir / "photos", app = dir / "app", link = app / "other.db";
    fs::create_directory(photos);
    fs::create_directory(app);
    write_sqlite(app / "empty.sqlite3", "CREATE TABLE gone(a); DROP TABLE gone;");
    HeldExclusively holder(photos / "other.db");
    ASSERT_TRUE(holder.held());
    ASSERT_GT(fs::file_size(photos / "other.db-wal"), 0u);
    const auto before = contents_of(photos);
    std::optional<ScopedEnv> tmpdir;
    if (c.no_temporary_folder) tmpdir.emplace("TMPDIR", (dir / "gone").string());
    std::optional<FlippingLinkVfs> swapped;
    if (c.flipped)
      swapped.emplace(link, app / "empty.sqlite3", photos / "other.db");
    else
      fs::create_symlink(photos / "other.db", link);
    auto opened = open_data_file(link, install_page_guard);
    swapped.reset();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.error);
    EXPECT_EQ(contents_of(photos), before);
    EXPECT_EQ(names_in(app), (std::set<std::string>{"empty.sqlite3", "other.db"}));
  }
}
