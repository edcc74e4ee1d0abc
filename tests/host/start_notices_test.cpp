// Notices for the next start: what a run leaves is said once, oldest first; the notice of work
// under way is said only when the process that did it ended before the work did.

#include <gtest/gtest.h>

#include "data_files/start_notices.h"
#include "temp_folder.h"

namespace {

using Texts = std::vector<std::string>;

}  // namespace

TEST(StartNotices, AreSaidOnceOldestFirst) {
  TempFolder dir;
  leave_start_notice(dir.path(), "first");
  leave_start_notice(dir.path(), "second");
  EXPECT_EQ(take_start_notices(dir.path()), (Texts{"first", "second"}));
  EXPECT_EQ(take_start_notices(dir.path()), Texts{});
}

// Work that ends says nothing; work of a running process is not said to a start meanwhile (another
// window's); work whose process died is said.
TEST(StartNoticesDeathTest, UnfinishedWorkIsSaidOnlyWhenItsProcessDiedFirst) {
  TempFolder dir;
  {
    UnfinishedWork writing(dir.path(), "not made");
    EXPECT_EQ(take_start_notices(dir.path()), Texts{});
  }
  EXPECT_EQ(take_start_notices(dir.path()), Texts{});
  EXPECT_EXIT(
      {
        UnfinishedWork writing(dir.path(), "not made");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(take_start_notices(dir.path()), Texts{"not made"});
}
