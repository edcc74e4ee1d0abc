// What a save answers as saved is in the data file itself: no -wal outlives its save. A program
// killed after its saves leaves nothing under the file's name that another name of the file
// would miss, or that would be replayed into a file put in its place; and another program reading
// the file never makes a save fail.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/current_data_file.h"
#include "data_file_fixtures.h"
#include "data_files/daily_backup.h"
#include "data_files/quick_check.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One save as the page makes it: its own transaction, begun and committed by db_exec.
void save(TestHost& host, const std::string& entry) {
  host.call("db_exec", {{"sql", "BEGIN"}}).value();
  host.call("db_run", {{"sql", "INSERT INTO t VALUES (?1)"}, {"params", json::array({entry})}}).value();
  host.call("db_exec", {{"sql", "COMMIT"}}).value();
}

// The program on `books`, saving each entry and then doing `after` to the file still open, in a
// process of its own that is killed at the end, as a crash or a kill -9 ends the program.
template <class After>
void save_then_crash(const fs::path& books, std::initializer_list<const char*> entries, After after) {
  finish_daily_backups();  // a copy's thread under way would not be in the child to finish
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TestHost host;
    use_data_file(host.states, books, books.parent_path() / "recent.json");
    finish_daily_backups();
    for (const char* entry : entries) save(host, entry);
    after();
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended before its crash";
}

std::int64_t entries_in(const fs::path& file) { return count_in(file, "SELECT count(*) FROM t WHERE x LIKE 'entry %'"); }

}  // namespace

TEST(SavedInFile, ASecondNameAfterACrashShowsEverySaveAndTheFirstNameLosesNone) {
  TempFolder dir;
  const fs::path books = dir / "Finances.sorvik";
  write_data_file(books, 15);
  save_then_crash(books, {"entry K1"}, [] {});
  fs::create_directory(dir / "other");
  const fs::path second = dir / "other" / "Hard2.sorvik";
  fs::create_hard_link(books, second);
  {
    TestHost host;
    use_data_file(host.states, second, dir / "recent.json");
    EXPECT_EQ(host.call("db_query", {{"sql", "SELECT count(*) AS n FROM t WHERE x = 'entry K1'"}, {"params", json::array()}})
                  .value(),
              R"([{"n":1}])");
    save(host, "entry K2");
    close_current_data_file(host.states);
  }
  finish_daily_backups();
  TestHost host;
  use_data_file(host.states, books, dir / "recent.json");
  EXPECT_EQ(host.call("db_query", {{"sql", "SELECT x FROM t WHERE x LIKE 'entry %' ORDER BY x"}, {"params", json::array()}})
                .value(),
            R"([{"x":"entry K1"},{"x":"entry K2"}])");
}

TEST(SavedInFile, AFilePutInPlaceOfTheOpenOneBeforeACrashOpensWhole) {
  TempFolder dir;
  const fs::path books = dir / "Finances.sorvik";
  write_data_file(books, 15);
  write_data_file(dir / "replacement.sorvik", 15);
  save_then_crash(books, {"entry G1", "entry G2"}, [&] { fs::rename(dir / "replacement.sorvik", books); });
  TestHost host;
  auto opened = open_data_file(books, install_page_guard);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(quick_check_first_row(opened->conn.get()).value(), "ok");
  EXPECT_EQ(query_int(opened->conn.get(), "SELECT count(*) FROM t").value(), 2000);
}

// The file itself, copied without its -wal, holds every save as soon as it is answered.
TEST(SavedInFile, EachSaveIsInTheFileWhenItIsAnswered) {
  TempFolder dir;
  const fs::path books = dir / "books.sorvik";
  write_data_file(books, 15);
  TestHost host;
  use_data_file(host.states, books, dir / "recent.json");
  finish_daily_backups();
  save(host, "entry 1");
  host.call("db_run", {{"sql", "INSERT INTO t VALUES ('entry 2')"}, {"params", json::array()}}).value();
  host.call("db_batch", {{"stmts", json::array({json::array({"INSERT INTO t VALUES ('entry 3')", json::array()})})}}).value();
  EXPECT_EQ(fs::file_size(dir / "books.sorvik-wal"), 0u);
  fs::copy_file(books, dir / "books.sorvik-copy");
  EXPECT_EQ(entries_in(dir / "books.sorvik-copy"), 3);
}

// A reader in another connection that keeps reading from the -wal: the save is answered as saved,
// without waiting for the reader; once the reader is gone, the next save empties the -wal again.
TEST(SavedInFile, AnotherProgramsReaderNeverFailsASave) {
  TempFolder dir;
  const fs::path books = dir / "books.sorvik";
  write_data_file(books, 15);
  TestHost host;
  use_data_file(host.states, books, dir / "recent.json");
  finish_daily_backups();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(books.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  SqliteHandle reader(raw);
  save(host, "entry 1");
  exec_script(reader.get(), "BEGIN; SELECT count(*) FROM t;");
  save(host, "entry 2");
  save(host, "entry 3");
  EXPECT_EQ(query_int(reader.get(), "SELECT count(*) FROM t WHERE x LIKE 'entry %'").value(), 1);
  exec_script(reader.get(), "COMMIT");
  save(host, "entry 4");
  EXPECT_EQ(fs::file_size(dir / "books.sorvik-wal"), 0u);
  EXPECT_EQ(query_int(reader.get(), "SELECT count(*) FROM t WHERE x LIKE 'entry %'").value(), 4);
}
