// The native benchmark on real files: it replaces only its own databases (and what lies beside
// them), and a "crash-import" run killed at any moment leaves a file that opens, passes
// quick_check and holds the import wholly or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "commit_fixtures.h"
#include "data_file_fixtures.h"
#include "native_bench/bench_database.h"
#include "native_bench/native_bench.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// An empty file and a SQLite file whose user_version is 3 count as benchmark databases, as does
// one from open_bench_database; plain text and a file from open_books do not.
TEST(BenchDatabase, OnlyItsOwnFilesCountAsBenchmarkDatabases) {
  TempFolder folder;
  write_text(folder / "empty.sqlite3", "");
  write_text(folder / "notes.txt", "my notes, not a database\n");
  open_books(folder / "books.sqlite3");
  {
    // Opened and closed inside its own block, so the handle is gone before the file is examined.
    sqlite3* raw = nullptr;
    sqlite3_open(fs::path(folder / "blank.sqlite3").c_str(), &raw);
    SqliteHandle blank(raw);
    run_sql(raw, "PRAGMA user_version = 3");
  }
  ASSERT_TRUE(open_bench_database(folder / "bench.sqlite3"));

  EXPECT_TRUE(is_bench_database(folder / "empty.sqlite3"));
  EXPECT_FALSE(is_bench_database(folder / "notes.txt"));
  EXPECT_FALSE(is_bench_database(folder / "books.sqlite3"));
  EXPECT_TRUE(is_bench_database(folder / "blank.sqlite3"));
  EXPECT_TRUE(is_bench_database(folder / "bench.sqlite3"));
}

TEST(BenchDatabase, IsReplacedWithWhatLiesBesideItButBooksAreNot) {
  TempFolder folder;
  fs::path bench = folder / "bench.sqlite3";
  ASSERT_TRUE(open_bench_database(bench));
  // Stale WAL, shared-memory and rollback-journal files beside the benchmark database.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) write_text(bench.string() + suffix, "stale");
  ASSERT_TRUE(clear_bench_database(bench));
  // Clearing removes the database and each of the three files beside it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(bench.string() + suffix)) << suffix;

  fs::path books = folder / "books.sqlite3";
  run_sql(open_books(books).get(), "INSERT INTO accounts (name, type) VALUES ('My Checking', 'checking')");
  std::string before = read_text(books);
  ScopedEnv db("SORVIK_DB", books.string());
  ScopedEnv n("SORVIK_BENCH_N", "10");
  // SORVIK_DB names the books file, so the run must refuse rather than replace it.
  auto ran = run_native_bench("synthetic");
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), books.string() + " is not a benchmark database; refusing to delete it (SORVIK_BENCH_KEEP=1 "
                                          "reuses it)");
  // The books file is byte for byte what it was.
  EXPECT_EQ(read_text(books), before);
}

TEST(BenchDatabase, ANewOneTakesThePageSizeAsked) {
  struct Case {
    const char* setting;
    std::int64_t page_size;
  };
  // Digits with an optional plus set the page size; an empty or non-numeric setting falls back to
  // 4096.
  for (auto [setting, page_size] : {Case{"8192", 8192}, Case{"+16384", 16384}, Case{"", 4096}, Case{"big", 4096}}) {
    TempFolder folder;
    ScopedEnv size("SORVIK_PAGE_SIZE", setting);
    auto db = open_bench_database(folder / "bench.sqlite3");
    ASSERT_TRUE(db) << db.error();
    EXPECT_EQ(query_number(db->get(), "PRAGMA page_size"), page_size) << setting;
    EXPECT_EQ(dump_rows(db->get(), "PRAGMA journal_mode"), "wal\n") << setting;
  }
}

TEST(NativeBench, SyntheticReportHasSortedKeysAndReusesItsPath) {
  TempFolder folder;
  ScopedEnv db("SORVIK_DB", (folder / "bench.sqlite3").string());
  ScopedEnv n("SORVIK_BENCH_N", "+250");
  // A second run at the same path must reuse it and report the same.
  for (int run = 0; run < 2; ++run) {
    testing::internal::CaptureStdout();
    auto ran = run_native_bench("synthetic");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran) << ran.error();
    auto report = nlohmann::json::parse(out);
    EXPECT_EQ(report["transactions"], 250);
    EXPECT_EQ(report["quick_check"], "ok");
    // Keys come out sorted, so budget_500k_import_ms, with its 10000, leads the report.
    EXPECT_TRUE(out.starts_with(R"({"budget_500k_import_ms":10000,)")) << out;
  }
}

// A generated QIF file and the benchmark's database in a folder of their own, named to the benchmark.
struct QifBenchFiles {
  // Runs after every member is built, so the folder exists when the QIF file is written.
  QifBenchFiles(std::size_t transactions, std::uint64_t seed) {
    write_text(folder / "bench.qif", generate_qif({.transactions = transactions, .seed = seed}));
  }

  // Members are built in declaration order, folder before db_path and the two environment settings
  // that use it, and destroyed in reverse, so the settings are restored before the folder goes.
  TempFolder folder;
  fs::path db_path = folder / "bench.sqlite3";
  ScopedEnv db{"SORVIK_DB", db_path.string()};
  ScopedEnv qif{"SORVIK_BENCH_QIF", (folder / "bench.qif").string()};
};

TEST(NativeBench, QifReportGivesPeakMemoryAndFileBytesPerTransaction) {
  QifBenchFiles files(2'000, 5);
  const fs::path& db_path = files.db_path;
  testing::internal::CaptureStdout();
  auto ran = run_native_bench("qif");
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ran) << ran.error();
  auto report = nlohmann::json::parse(out);
  double rows = report["summary"]["total"];
  EXPECT_EQ(report["file_bytes"], fs::file_size(db_path));
  // File bytes per transaction is the file size divided by the staged total, to within 0.05.
  EXPECT_NEAR(report["file_bytes_per_txn"].get<double>(), static_cast<double>(fs::file_size(db_path)) / rows, 0.05);
  EXPECT_GE(report["peak_rss_kb"].get<double>(), report["rss_kb"].get<double>());
  // Peak memory per transaction converts kilobytes to bytes: peak_rss_kb * 1024 / rows.
  EXPECT_NEAR(report["peak_rss_bytes_per_txn"].get<double>(), report["peak_rss_kb"].get<double>() * 1024 / rows, 0.05);
}

// One "crash-import" run in a child process; its standard output comes back through a pipe.
class CrashRun {
 public:
  // Makes the pipe and flushes stdio before forking, so text buffered in the test process is not
  // written a second time by the child.
  CrashRun() {
    EXPECT_EQ(::pipe(fds_), 0);
    std::fflush(nullptr);
    pid_ = ::fork();
    // The child sends standard output into the pipe, runs the benchmark and leaves with _Exit,
    // skipping destructors and atexit handlers of the copied test process.
    if (pid_ == 0) {
      ::dup2(fds_[1], STDOUT_FILENO);
      ::close(fds_[0]);
      auto ran = run_native_bench("crash-import");
      std::fflush(nullptr);
      std::_Exit(ran ? 0 : 1);
    }
    ::close(fds_[1]);
    // With the parent's write end closed, reading reaches end of file once the child exits.
    out_ = ::fdopen(fds_[0], "r");
  }
  ~CrashRun() {
    // A child still tracked is killed and reaped, so no run outlives the test.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::fclose(out_);
  }

  // The next line with a phase, or "" when the output ends first.
  std::string next_phase() {
    char* line = nullptr;
    std::size_t size = 0;
    std::string phase;
    // Reads lines until one begins with a phase key and takes that phase; getline returning -1 at
    // the end of output leaves the result empty.
    while (phase.empty() && ::getline(&line, &size, out_) > 0)
      if (std::string_view(line).starts_with(R"({"phase")")) phase = nlohmann::json::parse(line)["phase"];
    std::free(line);
    return phase;
  }
  // Returns the exit code, or -1 when a signal ended the child; resetting pid_ stops the
  // destructor from killing again.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill_now() {
    ::kill(pid_, SIGKILL);
    wait();
  }

 private:
  // fds_[0] is the read end, fds_[1] the write end.
  int fds_[2];
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// Transactions, splits and accounts of the file, or "absent" before its schema exists.
std::string imported_counts(const fs::path& path) {
  sqlite3* raw = nullptr;
  // Opened for writing without create, so a missing file fails the check and SQLite can roll back
  // a journal the killed run left.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  SqliteHandle db(raw);
  EXPECT_EQ(dump_rows(raw, "PRAGMA quick_check"), "ok\n");
  // Before the schema exists the file is reported as absent.
  if (query_number(raw, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'transactions'") == 0) return "absent";
  return dump_rows(raw, "SELECT (SELECT COUNT(*) FROM transactions), (SELECT COUNT(*) FROM splits), (SELECT COUNT(*) "
                        "FROM accounts), (SELECT COUNT(*) FROM balance_snapshots)");
}

TEST(CrashImport, LeavesTheImportWhollyOrNotAtAll) {
  QifBenchFiles files(150'000, 21);
  const fs::path& db_path = files.db_path;

  // An uninterrupted run first measures the time from the start line to done and the counts a
  // whole import leaves.
  std::chrono::steady_clock::duration duration;
  std::string whole;
  {
    CrashRun run;
    ASSERT_EQ(run.next_phase(), "start");
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run.next_phase(), "done");
    duration = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(run.wait(), 0);
    whole = imported_counts(db_path);
  }
  const std::string empty = "0|0|0|0\n";
  ASSERT_NE(whole, empty);

  // One kill in each sixth of a whole run, so that reading, staging and the commit all get hit.
  constexpr int kKills = 6;
  std::mt19937_64 random(std::random_device{}());
  std::uniform_real_distribution<double> within(0, 1);
  for (int kill = 0; kill < kKills; ++kill) {
    // The kill falls inside the kill-th sixth: with kill 2 and a draw of 0.5 it lands 2.5/6 of the
    // measured duration after the start line.
    auto delay = std::chrono::duration_cast<std::chrono::microseconds>(duration * ((kill + within(random)) / kKills));
    SCOPED_TRACE(fmt::format("killed {} us after the start line", delay.count()));
    CrashRun run;
    ASSERT_EQ(run.next_phase(), "start");
    std::this_thread::sleep_for(delay);
    run.kill_now();
    std::string counts = imported_counts(db_path);
    // Any kill leaves the whole import, a schema with no rows at all, or no schema yet.
    EXPECT_TRUE(counts == whole || counts == empty || counts == "absent") << counts;
  }
}

}  // namespace
