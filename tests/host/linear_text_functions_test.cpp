#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/bounded_printf.h"
#include "base/linear_text_functions.h"
#include "base/stoppable_patterns.h"
#include "commands/statement_limit.h"
#include "commands/step_limits.h"
#include "sql_host.h"

using namespace std::chrono_literals;

namespace {

struct Param {
  bool blob;
  std::string bytes;
};

// What a statement's one column answers: its type and bytes, or the engine's error.
struct Answer {
  std::string error;
  int type = 0;
  std::string bytes;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << "error '" << a.error << "' type " << a.type << " bytes " << a.bytes.size() << " '"
             << a.bytes.substr(0, 40) << "'";
}

using Functions = std::expected<void, std::string> (*)(sqlite3*);

struct Db {
  sqlite3* db = nullptr;
  // A plain connection without `functions`, else one with them in place of SQLite's own.
  explicit Db(Functions functions = nullptr) {
    sqlite3_open(":memory:", &db);
    // Small enough to reach from the cases: a replace's answer past it, and a text of its length.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 200000);
    if (functions != nullptr) {
      EXPECT_TRUE(functions(db));
    }
  }
  ~Db() { sqlite3_close(db); }

  Answer answer(const std::string& sql, const std::vector<Param>& params = {}) const {
    sqlite3_stmt* stmt = nullptr;
    Answer a;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      a.error = sqlite3_errmsg(db);
      return a;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      const auto& p = params[i];
      if (p.blob)
        sqlite3_bind_blob(stmt, static_cast<int>(i) + 1, p.bytes.data(), static_cast<int>(p.bytes.size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_text(stmt, static_cast<int>(i) + 1, p.bytes.data(), static_cast<int>(p.bytes.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      a.type = sqlite3_column_type(stmt, 0);
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      a.bytes.assign(bytes == nullptr ? "" : bytes, sqlite3_column_bytes(stmt, 0));
    } else {
      a.error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    return a;
  }
};

struct Call {
  const char* sql;
  std::size_t arguments;
};

// `count` calls, taken in turn from `calls`, each of its arguments from `any_text(argument's index)`:
// the connection with the functions tried answers each as the plain one.
template <class AnyText>
void expect_random_calls_alike(const Db& plain, const Db& tried, std::span<const Call> calls, int count, AnyText any_text) {
  for (int i = 0; i < count; ++i) {
    const Call& call = calls[i % calls.size()];
    std::vector<Param> params;
    for (std::size_t a = 0; a < call.arguments; ++a) params.push_back(any_text(a));
    ASSERT_EQ(tried.answer(call.sql, params), plain.answer(call.sql, params)) << call.sql << " case " << i;
  }
}

// The processor time this thread spends on `work`: unlike the wall clock, not lengthened while
// other processes of a loaded machine take their turns.
template <class Work>
std::chrono::nanoseconds processor_time(Work work) {
  const auto now = [] {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec);
  };
  const auto start = now();
  work();
  return now() - start;
}

// The processor time of a query's linear work on the host, to measure a case against: the less of
// two goes, the first also paying for the memory's first use.
std::chrono::nanoseconds yardstick(SqlHost& host, const std::string& sql) {
  const auto go = [&] { return processor_time([&] { host.query(sql).value(); }); };
  return std::min(go(), go());
}

// How many linear yardsticks a worst case may take: the slowest, a trim of 5.6 million wide
// characters by a set of 5 million whose look-ups wait on memory a loaded machine shares, takes 5
// to 20; SQLite's own functions take many thousands (hours).
constexpr int kLinearYardsticks = 100;

// Texts that are not UTF-8, built from hex.
std::string bytes_text(const char* hex) { return std::string("CAST(x'") + hex + "' AS TEXT)"; }

}  // namespace

// The linear functions answer as SQLite's own, value and type, errors included: for NULLs, numbers,
// blobs, empty texts, multi-byte and broken UTF-8, embedded NUL bytes, overlapping matches, matches
// at either end, texts near the connection's length limit, and many short random texts of the
// bytes where UTF-8 has its edges.
TEST(LinearTextFunctions, AnswerAsSqlitesOwnFunctions) {
  const std::string a_e = bytes_text("c3a9"), cont = bytes_text("a9"), lead = bytes_text("c3");
  const std::vector<std::string> cases = {
      // instr
      "instr('abcabc', 'ca')", "instr('abc', '')", "instr('', '')", "instr('', 'a')", "instr(NULL, 'a')",
      "instr('a', NULL)", "instr(NULL, NULL)", "instr(x'', x'')", "instr(NULL, '')", "instr('héllo wörld', 'ö')",
      "instr('日本語テキスト', 'テ')", "instr('日本語', '語')", "instr(x'c3a9c3a9', x'a9')", "instr('éé', x'a9')",
      "instr(x'a9c3a9', 'é')", "instr(x'a9a9', x'a9')", "instr(" + a_e + ", " + cont + ")",
      "instr(" + bytes_text("a9c3a9") + ", " + cont + ")", "instr(" + bytes_text("ff41c3") + ", 'A')",
      "instr(" + bytes_text("80808041") + ", 'A')", "instr(" + bytes_text("c380c38041") + ", " + bytes_text("c38041") + ")",
      "instr(" + bytes_text("c3c3c3") + ", " + lead + ")", "instr(12345, 34)", "instr(1.5, '.')", "instr(x'3132', 2)",
      "instr(12, x'32')", "instr(-0.0, '0')", "instr('abc', 'a')", "instr('abc', 'c')", "instr('abc', 'abc')",
      "instr('abc', 'abcd')", "instr('aaab', 'aab')", "instr('a' || char(0) || 'b', char(0) || 'b')",
      "instr(x'610062', x'0062')", "instr(x'', x'41')", "instr(zeroblob(3), x'00')", "instr(zeroblob(3), '')",
      "instr(printf('%.*c', 60000, 'é') || 'x', 'éx')", "instr(printf('%.*c', 190000, 'a'), 'b')",
      "instr(printf('%.*c', 190000, 'a'), printf('%.*c', 100, 'a'))",
      // replace
      "replace('aaaa', 'aa', 'b')", "replace('aaa', 'aa', 'b')", "replace('abc', '', 'x')", "replace('abc', 'b', NULL)",
      "replace('abc', NULL, 'x')", "replace(NULL, 'a', 'b')", "replace('abc', '', NULL)", "replace(5, '', 'x')",
      "replace(5.5, '.', ',')", "replace(5, 7, 8)", "replace(x'414243', 'B', 'x')", "replace(x'414243', '', 'x')",
      "replace(x'414243', x'', 'x')", "replace('aBc', x'42', 'y')", "replace('ab', 'abc', 'x')", "replace('', 'a', 'b')",
      "replace('a' || char(0) || 'b', char(0), '-')", "replace('abc', char(0) || 'b', 'x')", "replace('héllo', 'é', 'e')",
      "replace(" + bytes_text("c3a9c3") + ", " + cont + ", 'x')", "replace('abcab', 'ab', 'X')", "replace('abc', 'abc', '')",
      "replace('abab', 'ab', x'00')", "replace(printf('%.*c', 100000, 'a'), 'a', 'bb')",
      "replace(printf('%.*c', 100001, 'a'), 'a', 'bb')", "replace(printf('%.*c', 100001, 'a'), 'aa', 'b')",
      "replace(printf('%.*c', 199999, 'a'), 'b', 'c')", "replace(printf('%.*c', 199999, 'a') || 'a', 'b', 'c')",
      "replace(printf('%.*c', 199999, 'a') || 'a', '', 'c')", "replace(printf('%.*c', 60000, 'é'), 'éé', 'e')",
      // trim, ltrim, rtrim with a set
      "trim('  abc  ', ' ')", "trim('xxabcxx', 'x')", "ltrim('xxabcxx', 'x')", "rtrim('xxabcxx', 'x')", "trim('abc', '')",
      "trim('abc', NULL)", "trim(NULL, 'a')", "trim('', 'a')", "trim('aaa', 'a')", "ltrim(NULL, NULL)", "rtrim('abc', NULL)",
      "trim(12321, 1)", "trim(5, '5')", "rtrim(1.50, 0)", "trim(x'414241', 'A')", "trim(x'', 'A')", "trim('ABA', x'41')",
      "trim('ééaéé', 'é')", "trim('éaè', 'èé')", "ltrim('日本語', '日本')", "rtrim('日本語', '語')",
      "trim('xaxbx', 'x' || char(0) || 'a')", "trim('abc', char(0) || 'a')", "trim('ab' || char(0), char(0))",
      "trim(" + bytes_text("c3a9a9") + ", " + cont + ")", "ltrim(" + bytes_text("c3a9a941") + ", " + bytes_text("c341c3a9") + ")",
      "ltrim(" + bytes_text("c3a9a941") + ", " + bytes_text("c3a941c3") + ")",
      // A character twice in the set keeps its first place, ahead of a longer one between.
      "ltrim(" + bytes_text("c3a9a941") + ", " + bytes_text("c341c3a9c341") + ")",
      "ltrim(" + bytes_text("c3a9a941") + ", " + bytes_text("c3a9c3a9a9c3a9") + ")",
      "rtrim(" + bytes_text("41c3a9") + ", " + bytes_text("a9c3a9a9a941") + ")",
      "rtrim(" + bytes_text("41c3a9a9") + ", " + bytes_text("a9c3a9a9") + ")",
      "rtrim(" + bytes_text("41c3a9a9") + ", " + bytes_text("c3a9a9a9") + ")",
      "rtrim(" + bytes_text("41c3a9a9") + ", " + bytes_text("c3a941a9") + ")",
      "rtrim(" + bytes_text("a9a9a9") + ", " + cont + ")", "trim(" + bytes_text("ff80ff80") + ", " + bytes_text("ff80") + ")",
      "trim(" + bytes_text("41c3") + ", " + bytes_text("41c3") + ")",
      "trim(printf('%.*c', 90000, 'é') || 'x' || printf('%.*c', 90000, 'è'), 'éè')",
      "ltrim(printf('%.*c', 150000, 'a'), 'ba')", "rtrim('b' || printf('%.*c', 150000, 'a'), 'ca')",
      // A lone continuation byte comes first in the set: it, not the whole character, ends each step.
      "rtrim(" + bytes_text("c4") + " || CAST(replace(hex(zeroblob(60000)), '00', x'a9') AS TEXT), " +
          bytes_text("a9c3a9a9a9") + ")",
  };
  const Db plain, linear(use_linear_text_functions);
  for (const auto& expr : cases) EXPECT_EQ(linear.answer("SELECT " + expr), plain.answer("SELECT " + expr)) << expr;

  const char kBytes[] = {'a', 'b', '\0', '\x80', '\xa9', '\xc3', '\xe6', '\xff'};
  std::mt19937 random(7);
  auto any_text = [&] {
    std::string text(random() % 7, ' ');
    for (auto& c : text) c = kBytes[random() % sizeof kBytes];
    return Param{random() % 4 == 0, text};
  };
  const Call calls[] = {{"SELECT instr(?1, ?2)", 2}, {"SELECT replace(?1, ?2, ?3)", 3}, {"SELECT trim(?1, ?2)", 2},
                        {"SELECT ltrim(?1, ?2)", 2}, {"SELECT rtrim(?1, ?2)", 2}};
  expect_random_calls_alike(plain, linear, calls, 20000, [&](std::size_t) { return any_text(); });
}

// A page's statement over texts of the page's largest size, with patterns that make SQLite's own
// functions compare afresh at every place (hours in one step), completes in time linear in its
// texts, measured against building and reading the texts; and one that repeats such a call without
// end is stopped by the time limit, which now comes between steps soon enough.
TEST(LinearTextFunctions, ThePageLimitsReachTheirWorstCases) {
  SqlHost host;
  const std::string text = "printf('%.*c', 16777215, 'a')";
  const std::string hostile = "printf('%.*c', 8388608, 'a') || 'b'";
  const std::string set = "printf('%.*c', 8388608, 'b') || 'a'";
  const std::string wide = "printf('%.*c', 5592405, '日')";
  const std::string wide_needle = "printf('%.*c', 2796202, '日') || '本'";
  const std::string wide_set = "printf('%.*c', 5000000, '本') || '日'";
  struct Case {
    std::string sql;
    std::string rows;
  };
  const Case cases[] = {
      {"SELECT instr(" + text + ", " + hostile + ") AS n", R"([{"n":0}])"},
      {"SELECT instr(" + wide + ", " + wide_needle + ") AS n", R"([{"n":0}])"},
      {"SELECT length(replace(" + text + ", " + hostile + ", 'c')) AS n", R"([{"n":16777215}])"},
      {"SELECT length(trim(" + text + ", " + set + ")) AS n", R"([{"n":0}])"},
      {"SELECT length(ltrim(" + text + " || 'c', " + set + ")) AS n", R"([{"n":1}])"},
      {"SELECT length(rtrim('c' || " + text + ", " + set + ")) AS n", R"([{"n":1}])"},
      {"SELECT length(trim(" + wide + ", " + wide_set + ")) AS n", R"([{"n":0}])"},
  };
  // The largest texts of the cases, built and read by SQLite's own length.
  const auto linear = yardstick(host, "SELECT length(" + wide + ") + length(" + wide_set + ") AS n");
  for (const auto& c : cases) {
    std::string rows;
    const auto took = processor_time([&] { rows = host.query(c.sql).value(); });
    EXPECT_EQ(rows, c.rows) << c.sql.substr(0, 60);
    EXPECT_LT(took, kLinearYardsticks * linear) << c.sql.substr(0, 60);
  }
  host.states.db.statement_limit = 1s;
  EXPECT_EQ(host.query("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(instr(" + text +
                       ", " + hostile + " || x)) FROM c")
                .error(),
            statement_limit_text(host.states.db.statement_limit));
}

// The bounded printf and format answer as SQLite's own, value and type, for the formats the page
// writes and for the corners of SQLite's reading of a format: flags, widths and precisions given
// or taken from arguments, missing and NULL arguments, numbers as text, blobs, '%%', a conversion
// SQLite does not know, a NULL or empty format, and answers up to the connection's length limit.
TEST(BoundedPrintf, AnswersAsSqlitesOwnPrintf) {
  std::string many_formats, many_args;
  for (int i = 0; i < 100; ++i) {
    many_formats += "%d,";
    many_args += ", " + std::to_string(i * 7);
  }
  const std::vector<std::string> cases = {
      "printf('%d', 42)", "printf('%,d', abs(-123456789))", "printf('%,d.%02d', 1234567 / 100, 1234567 % 100)",
      "printf('%02d', 5)", "printf('%.2f', 3.14159)", "printf('%s', 'abc')", "printf('%q', 'it''s')",
      "printf('%Q', 'it''s')", "printf('%Q', NULL)", "printf('%w', 'a\"b')", "printf('%c', 'xyz')", "printf('%.3c', 'é')",
      "printf('%x %X %o %#x', 255, 255, 8, 255)", "printf('%e %E', 12345.678, -0.5)", "printf('%g %G', 0.0001, 1e20)",
      "printf('%!.3f', 1.5)", "printf('%!.20f', 0.1)", "printf('%+.3e', -1.0)", "printf('%-+ #0,12d|', 42)",
      "printf('%10s|%-10s|', 'a', 'b')", "printf('%*d|%-*d|', 5, 1, 5, 2)", "printf('%*d|', -4, 3)",
      "printf('%.*s', 2, 'abcdef')", "printf('%*.*f', 10, 3, 2.5)", "printf('%.*d', '7', 3)", "printf('%d %s %Q', NULL, NULL, NULL)",
      "printf('%d %s %f %c %*d')", "printf('%s', x'414243')", "printf('%d', x'3132')", "printf('%d', '12abc')",
      "printf('%f', '3.5')", "printf('%d', 3.9)", "printf('%s', 2.5)", "printf('100%%')", "printf('%5%|')",
      "printf('%y%d', 1)", "printf('a%y')", "printf('%5.3-d', 7)", "printf('%T%d', 1)", "printf('a%')", "printf(NULL, 1)",
      "printf(NULL)", "printf('')", "printf()", "printf(42)", "printf(x'2564', 7)", "printf('%lld %lli %lu', 1, 2, 3)",
      "printf('%n%d', 5)", "printf('%r %p %i %u', 3, 255, 4, 5)", "printf('%s', 'a' || char(0) || 'b')",
      "printf('%d' || char(0) || '%d', 1, 2)", "format('%s-%s', 1, 2.5)", "format('%,d', 9876543210)",
      "printf('" + many_formats + "'" + many_args + ")", "printf('%.*c', 199999, 'a')", "printf('%.*c', 66666, '日')",
      "printf('%s%s', printf('%.*c', 99999, 'a'), printf('%.*c', 99999, 'b'))", "printf('%q', printf('%.*c', 90000, ''''))",
      "printf('%*c', 199999, 'a')", "printf('%199999d', 1)",
  };
  const Db plain, bounded(use_bounded_printf);
  for (const auto& expr : cases) EXPECT_EQ(bounded.answer("SELECT " + expr), plain.answer("SELECT " + expr)) << expr;
}

// A format whose conversions ask for more than the page's length limit, by their precisions,
// widths or the arguments these take, is refused at once in words, where SQLite's own printf spent
// seconds to hours in one step before answering NULL: in less than building one text of the limit
// takes. The page's honest formats still answer.
TEST(BoundedPrintf, AFormatPastThePageLimitIsRefusedInWords) {
  SqlHost host;
  std::string many_conversions;
  for (int i = 0; i < 100000; ++i) many_conversions += "%.16777215c";
  const std::string too_big = in_step_limit_words(sqlite3_errstr(SQLITE_TOOBIG));
  struct Case {
    std::string sql;
    nlohmann::json params;
  };
  const Case cases[] = {
      {"SELECT printf('%.*c', 900000000, 'a') AS a, printf('%.*c', 900000000, 'a') AS b", nlohmann::json::array()},
      {"SELECT printf(?1) AS a", {many_conversions}},
      {"SELECT printf(?1, 'a') AS a", {many_conversions}},
      {"SELECT printf('%*.*c%*.*c', ?1, ?1, 'a', ?1, ?1, 'b') AS a", {900000000}},
      {"SELECT format('%.*c%.*c', 900000000, 'a', 900000000, 'b') AS a", nlohmann::json::array()},
      {"SELECT printf('%s%s', ?1, ?1) AS a", {std::string(9 << 20, 'q')}},
  };
  // A text of the limit's length, built by SQLite's own hex.
  const auto one_text = yardstick(host, "SELECT length(hex(zeroblob(8388607))) AS n");
  for (const auto& c : cases) {
    std::string error;
    // The heaviest, two copies of a 9 MiB argument, takes about a quarter of the yardstick; one of
    // SQLite's own runs on past it, for hours, so the first one past it ends the test.
    const auto took = processor_time([&] { error = host.query(c.sql, c.params).error(); });
    ASSERT_LT(took, one_text) << c.sql;
    EXPECT_EQ(error, too_big) << c.sql;
    EXPECT_EQ(host.query("SELECT printf('%,d.%02d', 1234567 / 100, 1234567 % 100) AS s").value(), R"([{"s":"12,345.67"}])");
  }
}

// The stoppable LIKE and GLOB answer as SQLite's own, value and errors: wildcards at either end and
// in runs, "_" and "?" over multi-byte and broken UTF-8, escapes (also of a wildcard, or more than
// one character), GLOB's classes with ranges, "^" and "]" first, case folded for A to Z only,
// embedded NUL bytes, numbers, blobs and NULLs, the pattern length limit, and many random calls over
// the characters each has a rule for.
TEST(StoppablePatterns, AnswerAsSqlitesOwnLikeAndGlob) {
  const std::vector<std::string> cases = {
      "'abc' LIKE 'a%'", "'abc' LIKE '%C'", "'abc' LIKE 'a_c'", "'abc' LIKE '%%b%_'", "'abc' LIKE '_%_%_'", "'' LIKE '%'",
      "'' LIKE '_'", "'a' LIKE ''", "'ABC' LIKE 'abc'", "'Ébc' LIKE 'ébc'", "'é' LIKE '_'", "'日本' LIKE '__'",
      "'日本語' LIKE '%本%'", "'a%c' LIKE 'a\\%c' ESCAPE '\\'", "'abc' LIKE 'a\\%c' ESCAPE '\\'", "'a_c' LIKE '%\\_%' ESCAPE '\\'",
      "'a%c' LIKE 'a%%c' ESCAPE '%'", "'abc' LIKE 'a%%c' ESCAPE '%'", "'a_c' LIKE 'a__c' ESCAPE '_'",
      "'abc' LIKE 'abc\\' ESCAPE '\\'", "'abc' LIKE 'abc%\\' ESCAPE '\\'", "'abc' LIKE 'a' ESCAPE 'xy'", "'abc' LIKE 'a' ESCAPE ''",
      "'abc' LIKE 'a%' ESCAPE NULL", "'aéc' LIKE 'aéé%c' ESCAPE 'é'", "'a' || char(0) || 'b' LIKE 'a'",
      "'a' LIKE 'a' || char(0) || 'b'", "123 LIKE '1%3'", "1.5 LIKE '1._'", "x'414243' LIKE 'a%'", "'abc' LIKE x'25'",
      "NULL LIKE 'a'", "'a' LIKE NULL", "like('a%', 'abc')", "like('a', 'a', 'a')",
      "CAST(x'c3' AS TEXT) LIKE '_'", "CAST(x'a9a9' AS TEXT) LIKE '__'", "CAST(x'c3a9a9' AS TEXT) LIKE '_'",
      "CAST(x'eda080' AS TEXT) LIKE '_'", "CAST(x'f4908080' AS TEXT) LIKE '%' || CAST(x'efbfbd' AS TEXT)",
      "CAST(x'c0' AS TEXT) LIKE CAST(x'efbfbd' AS TEXT)", "'abc' GLOB 'a*'", "'abc' GLOB 'A*'", "'abc' GLOB '?b?'",
      "'abc' GLOB '*[bx]*'", "'abc' GLOB '*[^a-b]'", "'abc' GLOB '[a-c][a-c][a-c]'", "']' GLOB '[]]'", "'x' GLOB '[]x]'",
      "'-' GLOB '[a-]'", "'b' GLOB '[c-a]'", "'^' GLOB '[^^]'", "'a' GLOB '[a'", "'ab' GLOB '*[b'", "'é' GLOB '[à-ê]'",
      "'a*c' GLOB 'a[*]c'", "'abc' GLOB '*'", "'' GLOB '*?'", "'abcabc' GLOB '*c*c'", "'a' GLOB '*[a]*[a]'",
      "glob('a*', 'abc')", "printf('%.*c', 300, 'a') LIKE printf('%.*c', 300, '_')",
  };
  const Db plain, stoppable(use_stoppable_patterns);
  for (const auto& expr : cases) EXPECT_EQ(stoppable.answer("SELECT " + expr), plain.answer("SELECT " + expr)) << expr;
  sqlite3_limit(plain.db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 20);
  sqlite3_limit(stoppable.db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 20);
  for (const char* expr : {"'a' LIKE printf('%.*c', 21, '%')", "'a' GLOB printf('%.*c', 20, '*')"})
    EXPECT_EQ(stoppable.answer(std::string("SELECT ") + expr), plain.answer(std::string("SELECT ") + expr)) << expr;

  const char* kPieces[] = {"a", "A", "b", "%", "_", "*", "?", "[", "]", "^", "-", "\\", "é", "É", "\xc3", "\xa9", "\xff"};
  std::mt19937 random(11);
  auto any_text = [&](std::size_t longest) {
    std::string text;
    for (std::size_t n = random() % (longest + 1); n > 0; --n) text += kPieces[random() % std::size(kPieces)];
    return Param{random() % 8 == 0, text};
  };
  const Call calls[] = {{"SELECT like(?1, ?2)", 2}, {"SELECT like(?1, ?2, ?3)", 3}, {"SELECT glob(?1, ?2)", 2}};
  // Patterns of up to 6 pieces, texts of up to 8, escapes of up to 1.
  const std::size_t longest[] = {6, 8, 1};
  expect_random_calls_alike(plain, stoppable, calls, 30000, [&](std::size_t argument) { return any_text(longest[argument]); });
}

// SQLite looks at the clock only between its steps, and each of these calls is one step of seconds:
// a row that makes many of them ran on long past the limit. The calls look at the clock themselves.
TEST(StoppablePatterns, ARowOfLongCallsIsStoppedAtTheLimit) {
  SqlHost host;
  host.states.db.statement_limit = 100ms;
  const std::string text = "(SELECT printf('%.*c', 4000000, 'a') AS a)";
  const std::string like_pattern = "%" + std::string(200, 'a') + "b";
  const std::string glob_pattern = "*" + std::string(200, 'a') + "b";
  std::string likes, globs;
  for (int i = 0; i < 6; ++i) {
    likes += (i ? ", " : "") + std::string("a LIKE ?1");
    globs += (i ? ", " : "") + std::string("a GLOB ?1");
  }
  struct Case {
    std::string sql;
    std::string pattern;
  };
  const Case cases[] = {{"SELECT " + likes + " FROM " + text, like_pattern}, {"SELECT " + globs + " FROM " + text, glob_pattern}};
  for (const auto& c : cases) {
    EXPECT_EQ(host.query(c.sql, {c.pattern}).error(), statement_limit_text(100ms)) << c.sql.substr(0, 40);
    EXPECT_EQ(host.query("SELECT 'abc' LIKE 'a%' AS m").value(), R"([{"m":1}])");
  }
}
