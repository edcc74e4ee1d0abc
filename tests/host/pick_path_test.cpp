#include <gtest/gtest.h>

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
