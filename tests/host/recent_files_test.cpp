/*
 * Exercises the recent-files list, stored as a compact JSON array of paths. Reading rejects
 * anything but an array of texts, and adding moves a path to the front and keeps eight. The
 * recent_files command hides paths that are gone without rewriting the file.
 */
#include "data_files/recent_files.h"

#include <gtest/gtest.h>

#include "data_file_fixtures.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

TEST(ReadRecentFiles, AcceptsOnlyAnArrayOfTexts) {
  struct Case { const char* text; Paths paths; };
  // Any flaw empties the whole list: a non-string element, a trailing comma, trailing text, a
  // byte-order mark or invalid UTF-8. Surrounding whitespace and duplicates pass.
  const Case cases[] = {
      {"[\"/a\",\"/b\"]", {"/a", "/b"}},
      {" \t\r\n[ \"/a\" , \"/a\" ]\n", {"/a", "/a"}},
      {"[]", {}},
      {"[\"/a\",3]", {}},
      {"[\"/a\",]", {}},
      {"{\"a\":\"/a\"}", {}},
      {"\"/a\"", {}},
      {"[\"/a\"] x", {}},
      {"", {}},
      {"\xEF\xBB\xBF[\"/a\"]", {}},
      {"[\"/a\xff\"]", {}},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    write_text(dir / "recent.json", c.text);
    EXPECT_EQ(read_recent_files(dir / "recent.json"), c.paths) << c.text;
  }
  EXPECT_EQ(read_recent_files(dir / "missing.json"), Paths{});
}

TEST(AddRecentFile, MovesToFrontKeepsEightAndWritesCompactJson) {
  TempFolder dir;
  const fs::path list = dir / "recent.json";
  // Nine adds keep only the eight newest, so /f1 falls off.
  for (int i = 1; i <= 9; ++i) add_recent_file(list, "/f" + std::to_string(i));
  EXPECT_EQ(read_recent_files(list), (Paths{"/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2"}));
  add_recent_file(list, "/f5");
  // Matching is by exact text, so /F5 is a new entry ahead of the moved /f5, and /f2 drops off the
  // end.
  add_recent_file(list, "/F5");
  EXPECT_EQ(read_text(list), R"(["/F5","/f5","/f9","/f8","/f7","/f6","/f4","/f3"])");
}

TEST(AddRecentFile, MalformedListIsReplacedByTheNewPath) {
  TempFolder dir;
  write_text(dir / "recent.json", "[\"/a\",]");
  add_recent_file(dir / "recent.json", "C:\\books\\Finances.sorvik");
  EXPECT_EQ(read_text(dir / "recent.json"), R"(["C:\\books\\Finances.sorvik"])");
}

TEST(RecentFilesCommand, LeavesOutGoneFilesWithoutRewritingTheList) {
  TempFolder dir;
  TestHost host;
  host.states.db.recent_json = dir / "recent.json";
  write_text(dir / "kept.sorvik", "");
  fs::create_directory(dir / "folder");
  // Added in this order, the folder ends up newest. It stays in the answer because it exists,
  // while gone.sorvik is left out.
  for (const char* name : {"kept.sorvik", "gone.sorvik", "folder"}) add_recent_file(dir / "recent.json", (dir / name).string());
  const std::string before = read_text(dir / "recent.json");
  auto call = host.call("recent_files", nlohmann::json::object());
  EXPECT_EQ(call.value(), nlohmann::json::array({(dir / "folder").string(), (dir / "kept.sorvik").string()}).dump());
  EXPECT_EQ(read_text(dir / "recent.json"), before);
}

TEST(RecentFilesCommand, UnreadableListIsEmpty) {
  TempFolder dir;
  TestHost host;
  host.states.db.recent_json = dir / "recent.json";
  EXPECT_EQ(host.call("recent_files", nlohmann::json::object()).value(), "[]");
}
