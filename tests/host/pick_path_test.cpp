#include <gtest/gtest.h>

#include "commands/page_lifecycle.h"
#include "temp_folder.h"
#include "test_host.h"

using nlohmann::json;

TEST(PickPathCommand, HandsTheDecodedRequestToTheDialogAndAnswersItsChoice) {
  struct Case { json args; std::optional<std::string> picked; std::optional<std::string> default_name; const char* answer; };
  const Case cases[] = {
      {{{"mode", "save"}, {"title", "New data file"}, {"exts", {"sorvik", "db"}}, {"defaultName", "Finances.sorvik"}},
       "/home/u/Finances.sorvik", "Finances.sorvik", R"("/home/u/Finances.sorvik")"},
      {{{"mode", "Folder"}, {"title", "t"}, {"exts", json::array()}, {"defaultName", nullptr}}, std::nullopt,
       std::nullopt, "null"},
      {{{"mode", "open"}, {"title", "t"}, {"exts", json::array()}}, "/a", std::nullopt, R"("/a")"},
  };
  for (const auto& c : cases) {
    TestHost host;
    host.platform.picked = c.picked;
    auto call = host.call("pick_path", c.args);
    ASSERT_TRUE(call.handled);
    EXPECT_EQ(call.value(), c.answer);
    ASSERT_TRUE(host.platform.last_pick);
    EXPECT_EQ(host.platform.last_pick->mode, c.args["mode"]);
    EXPECT_EQ(host.platform.last_pick->title, c.args["title"]);
    EXPECT_EQ(json(host.platform.last_pick->exts), c.args["exts"]);
    EXPECT_EQ(host.platform.last_pick->default_name, c.default_name);
  }
}

TEST(PickPathCommand, ArgumentErrorsComeBeforeAnyDialog) {
  struct Case { json args; const char* error; };
  const Case cases[] = {
      {{{"title", "t"}, {"exts", json::array()}}, "invalid args `mode` for command `pick_path`: missing field `mode`"},
      {{{"mode", "open"}, {"title", "t"}, {"exts", {"a", 1}}},
       "invalid args `exts` for command `pick_path`: invalid type: integer `1`, expected a string"},
      {{{"mode", "open"}, {"title", "t"}, {"exts", json::array()}, {"defaultName", 7}},
       "invalid args `defaultName` for command `pick_path`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    TestHost host;
    auto call = host.call("pick_path", c.args);
    EXPECT_EQ(call.error(), c.error);
    EXPECT_FALSE(host.platform.last_pick);
  }
}

// One file dialog at a time: a second one asked for while the first is open is refused in words
// (Enter pressed twice, a button clicked three times), and the first one's answer still counts.
TEST(PickPathCommand, ASecondDialogWhileOneIsOpenIsRefused) {
  TestHost host;
  host.platform.picked = "/home/u/Export.csv";
  CallOutcome second;
  host.platform.while_open = [&] {
    second = host.call("pick_path", {{"mode", "save"}, {"title", "Export CSV"}, {"exts", {"csv"}}});
    second.responder->wait();
  };
  auto first = host.call("pick_path", {{"mode", "save"}, {"title", "Export CSV"}, {"exts", {"csv"}}});
  EXPECT_EQ(first.value(), R"("/home/u/Export.csv")");
  EXPECT_EQ(second.error(), "A file dialog is already open; answer it first.");
  EXPECT_EQ(host.call("pick_path", {{"mode", "save"}, {"title", "Export CSV"}, {"exts", {"csv"}}}).value(),
            R"("/home/u/Export.csv")");
}

// A dialog answered after the page reloaded on another data file was asked for by a page that is
// gone: its answer is nothing, and names no file the page may use.
TEST(PickPathCommand, AnAnswerAfterTheReloadOfASwitchIsNothing) {
  TestHost host;
  host.platform.picked = "/home/u/Other.sorvik";
  host.platform.while_open = [&] { page_loaded(host.ctx); };
  EXPECT_EQ(host.call("pick_path", {{"mode", "save"}, {"title", "New data file"}, {"exts", {"sorvik"}}}).value(), "null");
  EXPECT_EQ(host.call("db_switch", {{"mode", "new"}, {"path", "/home/u/Other.sorvik"}}).error(),
            "Only a file chosen in this program's own dialogs or lists can be used, not /home/u/Other.sorvik");
}

// The recovery screen's save dialog opens in the folder of the file that failed, a path the host
// handed out; a path it never handed out is refused.
TEST(PickPathCommand, OpensNearAFileTheHostHandedOut) {
  TestHost host;
  TempFolder dir;
  *host.states.db.current_path.lock() = dir / "trunc.sqlite3";
  host.call("pick_path", {{"mode", "save"}, {"title", "Restore backup as new file"}, {"exts", {"sorvik"}},
                          {"near", (dir / "trunc.sqlite3").string()}})
      .value();
  EXPECT_EQ(host.platform.last_pick->folder, dir.path());
  host.platform.last_pick.reset();
  EXPECT_TRUE(host.call("pick_path", {{"mode", "save"}, {"title", "t"}, {"exts", json::array()}, {"near", "/etc/passwd"}})
                  .error()
                  .starts_with("Only a file chosen in this program's own dialogs or lists can be used"));
  EXPECT_FALSE(host.platform.last_pick);
}
