/*
 * Tests the command table and the dispatcher together. match_command finds an entry only for an
 * exact name, and each entry records whether it runs on the window or as a task. host.call routes
 * a name with JSON arguments to that entry's body and captures what the body answers through its
 * responder. Argument decoding names the missing or mistyped key and the command, and it ignores
 * extra members. An unknown name is neither handled nor answered.
 */
#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "data_file_fixtures.h"
#include "sql_host.h"
#include "test_host.h"

TEST(CommandMatching, MatchesExactNamesOnly) {
  struct Case {
    std::string_view name;
    bool known;
  };
  const Case cases[] = {
      {"db_run", true},          {"DB_RUN", false},   {"db_run ", false}, {"db_ru", false},
      {"ensure_daily_backup", true}, {"ensure_daily_backupx", false}, {"import_preview_page", true},
      {"abcde", false},          {"", false},
  };
  // An entry is found only for the exact text: a change of case, a trailing space, a prefix or an
  // extension of a known name each miss.
  for (const auto& c : cases) EXPECT_EQ(match_command(c.name) != nullptr, c.known) << c.name;
}

// Each of the 35 names with no arguments, on a data file without schema: a name reaches its own
// body, which answers or names itself and the first argument it decodes.
TEST(Dispatch, EveryNameReachesItsOwnBody) {
  SqlHost host;
  // The three variables are unset, so soak_count, bench_mode and bench_input give the answers
  // expected below whatever the environment that runs the test holds.
  ScopedEnv soak("SORVIK_UI_SOAK", std::nullopt), mode("SORVIK_BENCH_MODE", std::nullopt),
      bench("SORVIK_BENCH", std::nullopt);
  // Builds the rejection for an absent key, with the key named twice and the command once, e.g.
  // for perf_log and line: invalid args `line` for command `perf_log`: missing field `line`.
  auto missing = [](const char* command, const char* key) {
    return fmt::format("invalid args `{}` for command `{}`: missing field `{}`", key, command, key);
  };
  struct Case {
    const char* name;
    Runs runs;
    std::string answer;  // the resolved JSON text, or the rejection
  };
  // Each expected answer is either the rejection for the first key the body decodes, or what the
  // body gives with no arguments: db_path answers the host folder's books.sqlite3 as a JSON
  // string, recent_files an empty array and pre_import_backup an empty string.
  const Case cases[] = {
      {"db_query", Runs::window, missing("db_query", "sql")},
      {"db_run", Runs::window, missing("db_run", "sql")},
      {"db_exec", Runs::window, missing("db_exec", "sql")},
      {"db_batch", Runs::window, missing("db_batch", "stmts")},
      {"db_migrate", Runs::window, missing("db_migrate", "sql")},
      {"db_path", Runs::window, nlohmann::json((host.folder / "books.sqlite3").string()).dump()},
      {"meta_set", Runs::window, missing("meta_set", "key")},
      {"meta_del", Runs::window, missing("meta_del", "key")},
      {"open_failure", Runs::window, "null"},
      {"pick_path", Runs::task, missing("pick_path", "mode")},
      {"db_switch", Runs::window, missing("db_switch", "mode")},
      {"recent_files", Runs::window, "[]"},
      {"list_backups", Runs::window, missing("list_backups", "dbPath")},
      {"restore_backup", Runs::window, missing("restore_backup", "backupPath")},
      {"ensure_daily_backup", Runs::task, "null"},
      {"pre_import_backup", Runs::window, "\"\""},
      {"import_rows", Runs::window, missing("import_rows", "payload")},
      {"import_qif_file", Runs::task, missing("import_qif_file", "path")},
      {"import_stage_file", Runs::task, missing("import_stage_file", "path")},
      {"import_preview_page", Runs::window, missing("import_preview_page", "offset")},
      {"import_set_include", Runs::window, missing("import_set_include", "seqs")},
      {"import_commit", Runs::task, missing("import_commit", "today")},
      {"import_discard", Runs::window, "null"},
      {"qm_snapshot", Runs::window, missing("qm_snapshot", "path")},
      {"discard_temp", Runs::window, missing("discard_temp", "path")},
      {"https_request", Runs::task, missing("https_request", "method")},
      {"secret_get", Runs::task, missing("secret_get", "key")},
      {"secret_set", Runs::task, missing("secret_set", "key")},
      {"secret_clear", Runs::task, missing("secret_clear", "key")},
      {"write_text_file", Runs::window, missing("write_text_file", "path")},
      {"perf_log", Runs::window, missing("perf_log", "line")},
      {"soak_count", Runs::window, "null"},
      {"bench_mode", Runs::window, "null"},
      {"bench_report", Runs::window, missing("bench_report", "report")},
      {"bench_input", Runs::window, "null"},
  };
  for (const auto& c : cases) {
    const CommandEntry* entry = match_command(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->runs, c.runs) << c.name;
    // An empty object gives every body no fields, so a body that needs one stops at its first
    // decode.
    auto call = host.call(c.name, nlohmann::json::object());
    ASSERT_TRUE(call.handled) << c.name;
    EXPECT_EQ(call.responder->text(), c.answer) << c.name;
    // One answer per call: a body that answered and then also rejected, or answered twice, would
    // fail here.
    EXPECT_EQ(call.responder->answers(), 1) << c.name;
  }
}

TEST(Dispatch, UnknownNameIsNotHandledAndNotAnswered) {
  TestHost host;
  auto call = host.call("no_such_command", nlohmann::json::object());
  EXPECT_FALSE(call.handled);
  // Not handled means the dispatcher did not claim the name, and no answer was given in its place.
  EXPECT_FALSE(call.answered());
}

TEST(Dispatch, ArgumentErrorsNameKeyCommandAndReason) {
  TestHost host;
  auto missing = host.call("perf_log", nlohmann::json::object());
  ASSERT_TRUE(missing.handled);
  EXPECT_EQ(missing.error(), "invalid args `line` for command `perf_log`: missing field `line`");
  auto wrong = host.call("perf_log", {{"line", 5}});
  // A present key of the wrong JSON type keeps the same prefix but gives the decoder's type
  // message as its reason.
  EXPECT_EQ(wrong.error(), "invalid args `line` for command `perf_log`: invalid type: integer `5`, expected a string");
}

TEST(Dispatch, ExtraMembersAreIgnored) {
  TestHost host;
  // The unknown member label does not make decoding fail; perf_log with its one field answers
  // null.
  auto call = host.call("perf_log", {{"line", "x"}, {"label", "ignored"}});
  EXPECT_EQ(call.value(), "null");
}
