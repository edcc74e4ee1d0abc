// db_query's answer is bounded: past the limit the query is refused in words before its answer is
// built whole, and the host answers the next call. The host never ends on what a page asked.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <sqlite3.h>

#include "commands/answer_limit.h"
#include "sql_host.h"

namespace {

TEST(AnswerLimit, AnAnswerPastTheLimitIsRefusedAndTheNextCallAnswered) {
  SqlHost host;
  host.states.db.answer_limit = std::size_t{1} << 20;
  const std::string refused = "This query's answer is larger than 1 MiB and was not sent";
  const char* past_the_limit[] = {
      // one value
      "SELECT printf('%.*c', 2000000, 'x') AS v",
      // many rows
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) SELECT x, 'a short text' AS v "
      "FROM c",
      // 300,000 bytes, six each once escaped (\u0000)
      "SELECT CAST(zeroblob(300000) AS TEXT) AS v",
      // 400,000 bytes that are no UTF-8, three each as U+FFFD
      "SELECT replace(printf('%.*c', 400000, 'x'), 'x', CAST(x'ff' AS TEXT)) AS v",
  };
  for (const char* sql : past_the_limit) {
    EXPECT_EQ(host.query(sql).error().substr(0, 200), refused) << sql;
    EXPECT_EQ(host.query("SELECT 1 AS one").value(), R"([{"one":1}])") << sql;
  }
  EXPECT_EQ(host.query("SELECT printf('%.*c', 1000000, 'x') AS v").value().size(), 1000000u + 10);
  EXPECT_EQ(answer_limit_text(kAnswerLimit), "This query's answer is larger than 64 MiB and was not sent");
}

// The address space the process holds now, in bytes.
std::size_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Runs, in a child process, `prepare` on a new host, then gives the child `room_mib` MiB of address
// space above what it holds and asks the query `prepare` returned: the host must refuse it with the
// answer-limit words and answer the next call. Whatever happens in the child ends it, which never
// goes on with the other tests.
void expect_refused_within(std::size_t room_mib, const std::function<std::string(SqlHost&)>& prepare) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bool refused = false;
    try {
      SqlHost host;
      const std::string sql = prepare(host);
      const rlimit room{address_space_in_use() + (room_mib << 20), RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &room);
      auto answer = host.query(sql);
      refused = answer.responder->text() == answer_limit_text(kAnswerLimit) &&
                host.query("SELECT 1 AS one").responder->text() == R"([{"one":1}])";
    } catch (...) {
      std::_Exit(2);
    }
    std::_Exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// With the program's own limit, in a child process whose address space has room for SQLite's values
// of 15 MB, one row at a time, but not for an answer of 60 of them (a single value of the page is
// bounded below 16 MiB, so a huge answer is made of many).
TEST(AnswerLimit, AHugeValueNeverEndsTheHostUnderAnAddressLimit) {
  expect_refused_within(600, [](SqlHost&) {
    return std::string(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "SELECT printf('%.*c', 15000000, 'x') AS v FROM n");
  });
}

}  // namespace

// The names of a row are measured as its values are, before any is copied: five columns, each
// named by 15 MiB of text (together just past the limit, since SQLite's work grows with every byte
// of them), are refused in a child whose address space has room for SQLite's statement but not for
// the answer built with those names. The tables are made on the connection itself: the page's road
// is not what is tried here, and would take seconds more for each.
TEST(AnswerLimit, WideColumnNamesNeverEndTheHostUnderAnAddressLimit) {
  expect_refused_within(400, [](SqlHost& host) {
    const std::string name(std::size_t{15} << 20, 'n');
    std::string tables;
    for (int i = 0; i < 5; ++i) {
      const std::string sql = fmt::format("CREATE TEMP TABLE w{0} (\"{1}{0}\"); INSERT INTO w{0} VALUES ({0})", i, name);
      EXPECT_EQ(sqlite3_exec(host.states.db.conn.lock()->get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      tables += fmt::format("{}w{}", i == 0 ? "" : ", ", i);
    }
    return "SELECT * FROM " + tables;
  });
}
