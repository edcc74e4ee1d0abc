/*
 * Tests folder_has_data and copy_dir_all on real folders built under a temporary folder, which is
 * removed at the end of each test.
 */
#include "main/legacy_folder.h"

#include <gtest/gtest.h>

#include "data_file_fixtures.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

TEST(FolderHasData, AnyEntryCountsAndMissingFolderDoesNot) {
  TempFolder dir;
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "with-file");
  write_text(dir / "with-file" / "other.txt", "");
  // A folder named like a file, with nothing inside, still counts as data.
  fs::create_directories(dir / "with-subfolder" / "recent.json");
  struct Case { const char* folder; bool has_data; };
  for (auto c : {Case{"missing", false}, Case{"empty", false}, Case{"with-file", true}, Case{"with-subfolder", true}})
    EXPECT_EQ(folder_has_data(dir / c.folder), c.has_data) << c.folder;
}

TEST(CopyDirAll, CopiesTheWholeTreeAndStopsAtTheFirstFailure) {
  TempFolder dir;
  fs::create_directories(dir / "from" / "a" / "b");
  write_text(dir / "from" / "top.txt", "top");
  write_text(dir / "from" / "a" / "b" / "deep.txt", "deep");
  // Neither "to" nor "nested" exists yet, so the copy must create the missing parents.
  ASSERT_TRUE(copy_dir_all(dir / "from", dir / "to" / "nested"));
  EXPECT_EQ(read_text(dir / "to" / "nested" / "top.txt"), "top");
  EXPECT_EQ(read_text(dir / "to" / "nested" / "a" / "b" / "deep.txt"), "deep");
  // Copying again onto the tree just written answers false.
  EXPECT_FALSE(copy_dir_all(dir / "from", dir / "to" / "nested"));
  EXPECT_FALSE(copy_dir_all(dir / "missing", dir / "to2"));
}
