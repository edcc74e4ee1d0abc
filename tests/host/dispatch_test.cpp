#include "commands/dispatch.h"

#include <gtest/gtest.h>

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
  for (const auto& c : cases) EXPECT_EQ(match_command(c.name) != nullptr, c.known) << c.name;
}

TEST(CommandMatching, KnowsAllThirtyFiveCommands) {
  const char* names[] = {"db_query", "db_run", "db_exec", "db_batch", "db_migrate", "db_path", "meta_set",
                         "meta_del", "open_failure", "pick_path", "db_switch", "recent_files", "list_backups",
                         "restore_backup", "ensure_daily_backup", "pre_import_backup", "import_rows",
                         "import_qif_file", "import_stage_file", "import_preview_page", "import_set_include",
                         "import_commit", "import_discard", "qm_snapshot", "discard_temp", "https_request",
                         "secret_get", "secret_set", "secret_clear", "write_text_file", "perf_log", "soak_count",
                         "bench_mode", "bench_report", "bench_input"};
  for (const char* n : names) EXPECT_NE(match_command(n), nullptr) << n;
}

TEST(Dispatch, UnknownNameIsNotHandledAndNotAnswered) {
  TestHost host;
  auto call = host.call("no_such_command", nlohmann::json::object());
  EXPECT_FALSE(call.handled);
  EXPECT_FALSE(call.answered());
}

TEST(Dispatch, ArgumentErrorsNameKeyCommandAndReason) {
  TestHost host;
  auto missing = host.call("perf_log", nlohmann::json::object());
  ASSERT_TRUE(missing.handled);
  EXPECT_EQ(missing.error(), "invalid args `line` for command `perf_log`: missing field `line`");
  auto wrong = host.call("perf_log", {{"line", 5}});
  EXPECT_EQ(wrong.error(), "invalid args `line` for command `perf_log`: invalid type: integer `5`, expected a string");
}

TEST(Dispatch, ExtraMembersAreIgnored) {
  TestHost host;
  auto call = host.call("perf_log", {{"line", "x"}, {"label", "ignored"}});
  EXPECT_EQ(call.value(), "null");
}
