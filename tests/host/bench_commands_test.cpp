/*
 * Tests the host's benchmark and performance-log commands. bench_input, bench_mode and soak_count
 * answer from SORVIK_BENCH, SORVIK_BENCH_MODE and SORVIK_UI_SOAK, but only when SORVIK_DB names
 * the host's open file and its open did not fail. perf_log prints a line and appends it to the
 * file SORVIK_PERF_LOG names. bench_report prints its report and sets the platform's exit code.
 * Each test sets variables through ScopedEnv for the length of a scope and drives a TestHost
 * through call.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "data_file_fixtures.h"
#include "temp_folder.h"
#include "test_host.h"

using nlohmann::json;

namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode writes the bytes exactly, with no newline translation.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host whose open data file is the one SORVIK_DB names: the only file the benchmarks may write.
struct BenchHost : TestHost {
  // SORVIK_DB is set to the very path recorded as open, so the bench commands may answer.
  explicit BenchHost(const std::filesystem::path& data) : named("SORVIK_DB", data.string()) {
    *states.db.current_path.lock() = data;
  }
  ScopedEnv named;
};

}  // namespace

TEST(BenchInput, AnswersThePathWithTheTextOnlyWhenItCanBeRead) {
  TempFolder dir;
  // A file of exactly 2,000,000 bytes is read in full; one byte more gets empty text.
  const std::string at_limit(2'000'000, 'a');
  write_file(dir / "limit.qif", at_limit);
  write_file(dir / "over.qif", at_limit + "a");
  write_file(dir / "small.QUICKEN", "text");
  write_file(dir / "bad.qif", "\xff\xfe");
  std::filesystem::create_directory(dir / "folder");

  struct Case {
    std::optional<std::string> env;
    json expected;
  };
  auto at = [&](const char* name) { return (dir / name).string(); };
  // Unset, the undecodable bad.qif and a missing .qif answer null. The file over the limit, a
  // missing .quicken and a folder answer the path with empty text, and small.QUICKEN is read
  // despite its upper-case ending.
  const Case cases[] = {
      {std::nullopt, nullptr},
      {at("limit.qif"), json::array({at("limit.qif"), at_limit})},
      {at("over.qif"), json::array({at("over.qif"), ""})},
      {at("small.QUICKEN"), json::array({at("small.QUICKEN"), "text"})},
      {at("missing.quicken"), json::array({at("missing.quicken"), ""})},
      {at("folder"), json::array({at("folder"), ""})},
      {at("bad.qif"), nullptr},
      {at("missing.qif"), nullptr},
  };
  for (const auto& c : cases) {
    ScopedEnv env("SORVIK_BENCH", c.env);
    // A fresh host per case, made after the variable is set.
    BenchHost host(dir / "books.sqlite3");
    EXPECT_EQ(json::parse(host.call("bench_input", json::object()).value()), c.expected) << c.env.value_or("unset");
  }
}

TEST(BenchSwitches, ModeAndSoakCountAreTheRawVariables) {
  TempFolder dir;
  BenchHost host(dir / "books.sqlite3");
  {
    ScopedEnv mode("SORVIK_BENCH_MODE", "UI:5");
    ScopedEnv soak("SORVIK_UI_SOAK", "2.5");
    // The values come back as the raw text, not parsed: "UI:5" and "2.5" as given.
    EXPECT_EQ(host.call("bench_mode", json::object()).value(), R"("UI:5")");
    testing::internal::CaptureStderr();
    EXPECT_EQ(host.call("soak_count", json::object()).value(), R"("2.5")");
    // soak_count logs the variable it saw to stderr, and only when it is set.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "soak_count env=Some(\"2.5\")\n");
  }
  ScopedEnv mode("SORVIK_BENCH_MODE", std::nullopt);
  ScopedEnv soak("SORVIK_UI_SOAK", std::nullopt);
  EXPECT_EQ(host.call("bench_mode", json::object()).value(), "null");
  testing::internal::CaptureStderr();
  EXPECT_EQ(host.call("soak_count", json::object()).value(), "null");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Benchmarks write into the open file: whatever the switches say, nothing is asked for unless
// SORVIK_DB names that very file.
TEST(BenchSwitches, NothingIsAskedForUnlessSorvikDbNamesTheOpenFile) {
  TempFolder dir;
  write_file(dir / "input.qif", "!Type:Bank\n");
  write_file(dir / "books.sqlite3", "");
  write_file(dir / "other.sqlite3", "");
  ScopedEnv bench("SORVIK_BENCH", (dir / "input.qif").string());
  ScopedEnv mode("SORVIK_BENCH_MODE", "ui");
  ScopedEnv soak("SORVIK_UI_SOAK", "5");

  struct Case {
    const char* what;
    std::optional<std::string> sorvik_db;
    bool open_failed;
    bool asked;
  };
  const auto books = (dir / "books.sqlite3").string();
  const Case cases[] = {
      {"unset", std::nullopt, false, false},
      {"another file", (dir / "other.sqlite3").string(), false, false},
      {"the open file", books, false, true},
      {"the open file by another path", (dir / "." / "books.sqlite3").string(), false, true},
      {"a file whose open failed", books, true, false},
  };
  for (const auto& c : cases) {
    ScopedEnv named("SORVIK_DB", c.sorvik_db);
    TestHost host;
    *host.states.db.current_path.lock() = books;
    // A recorded failed open of that path withholds the answers even though the path matches.
    if (c.open_failed) *host.states.fail.record.lock() = FailedOpen{books, "busy"};
    testing::internal::CaptureStderr();
    const auto soak_answer = host.call("soak_count", json::object()).value();
    // soak_count's stderr line is captured here only to keep it out of the log.
    testing::internal::GetCapturedStderr();
    if (c.asked) {
      // Element 1 of bench_input's answer is the input file's text.
      EXPECT_EQ(json::parse(host.call("bench_input", json::object()).value())[1], "!Type:Bank\n") << c.what;
      EXPECT_EQ(host.call("bench_mode", json::object()).value(), R"("ui")") << c.what;
      EXPECT_EQ(soak_answer, R"("5")") << c.what;
    } else {
      EXPECT_EQ(host.call("bench_input", json::object()).value(), "null") << c.what;
      EXPECT_EQ(host.call("bench_mode", json::object()).value(), "null") << c.what;
      EXPECT_EQ(soak_answer, "null") << c.what;
    }
  }
}

TEST(PerfLog, PrintsTheLineAndAppendsItToTheLogFile) {
  TempFolder dir;
  const auto log = dir / "perf.log";
  write_file(log, "earlier\n");
  ScopedEnv env("SORVIK_PERF_LOG", log.string());
  TestHost host;
  testing::internal::CaptureStdout();
  EXPECT_EQ(host.call("perf_log", {{"line", R"({"label":"boot"})"}}).value(), "null");
  EXPECT_EQ(host.call("perf_log", {{"line", ""}}).value(), "null");
  // Each line is printed after "PERF ", an empty line included.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PERF {\"label\":\"boot\"}\nPERF \n");
  // The lines are appended after the existing text, each ending in a newline.
  EXPECT_EQ(read_file(log), "earlier\n{\"label\":\"boot\"}\n\n");
}

TEST(PerfLog, ALogInAMissingFolderIsIgnored) {
  TempFolder dir;
  ScopedEnv env("SORVIK_PERF_LOG", (dir / "no" / "perf.log").string());
  TestHost host;
  testing::internal::CaptureStdout();
  EXPECT_EQ(host.call("perf_log", {{"line", "x"}}).value(), "null");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PERF x\n");
  // A log whose folder is missing is not written, and the folder is not created, yet the line is
  // still printed.
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(BenchReport, PrintsTheReportAndEndsTheApplicationWithZero) {
  TestHost host;
  testing::internal::CaptureStdout();
  EXPECT_EQ(host.call("bench_report", {{"report", ""}}).value(), "null");
  // An empty report prints just a newline before the exit code is set to 0.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(host.platform.exit_code, 0);

  TestHost refused;
  EXPECT_EQ(refused.call("bench_report", json::object()).error(),
            "invalid args `report` for command `bench_report`: missing field `report`");
  // A call missing `report` is refused before anything runs, so no exit code is set.
  EXPECT_FALSE(refused.platform.exit_code);
}
