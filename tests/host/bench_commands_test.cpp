#include <gtest/gtest.h>

#include <fstream>

#include "data_file_fixtures.h"
#include "temp_folder.h"
#include "test_host.h"

using nlohmann::json;

namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(BenchInput, AnswersThePathWithTheTextOnlyWhenItCanBeRead) {
  TempFolder dir;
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
    TestHost host;
    EXPECT_EQ(json::parse(host.call("bench_input", json::object()).value()), c.expected) << c.env.value_or("unset");
  }
}

TEST(BenchSwitches, ModeAndSoakCountAreTheRawVariables) {
  TestHost host;
  {
    ScopedEnv mode("SORVIK_BENCH_MODE", "UI:5");
    ScopedEnv soak("SORVIK_UI_SOAK", "2.5");
    EXPECT_EQ(host.call("bench_mode", json::object()).value(), R"("UI:5")");
    EXPECT_EQ(host.call("soak_count", json::object()).value(), R"("2.5")");
  }
  ScopedEnv mode("SORVIK_BENCH_MODE", std::nullopt);
  ScopedEnv soak("SORVIK_UI_SOAK", std::nullopt);
  EXPECT_EQ(host.call("bench_mode", json::object()).value(), "null");
  testing::internal::CaptureStderr();
  EXPECT_EQ(host.call("soak_count", json::object()).value(), "null");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "soak_count env=None\n");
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
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PERF {\"label\":\"boot\"}\nPERF \n");
  EXPECT_EQ(read_file(log), "earlier\n{\"label\":\"boot\"}\n\n");
}

TEST(PerfLog, ALogInAMissingFolderIsIgnored) {
  TempFolder dir;
  ScopedEnv env("SORVIK_PERF_LOG", (dir / "no" / "perf.log").string());
  TestHost host;
  testing::internal::CaptureStdout();
  EXPECT_EQ(host.call("perf_log", {{"line", "x"}}).value(), "null");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PERF x\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(BenchReport, PrintsTheReportAndEndsTheApplicationWithZero) {
  TestHost host;
  testing::internal::CaptureStdout();
  EXPECT_EQ(host.call("bench_report", {{"report", ""}}).value(), "null");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(host.platform.exit_code, 0);

  TestHost refused;
  EXPECT_EQ(refused.call("bench_report", json::object()).error(),
            "invalid args `report` for command `bench_report`: missing field `report`");
  EXPECT_FALSE(refused.platform.exit_code);
}
