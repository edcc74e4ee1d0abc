// Words for the next start of the program to show in its window, kept as small files in the
// program's own folder until then: what the end of a run did that nobody saw (books written back
// from a data file that was gone), and work a run began and may not see to its end (an import
// being written). The notice of such work is held under flock while the work runs and removed when
// it ends, so one that nobody holds is a dead run's, whose work never ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/regular_file.h"

// Leaves `text` for the next start in `folder`, the program's own. A host without a folder of its
// own (empty: a tool, a test) keeps no notices.
void leave_start_notice(const std::filesystem::path& folder, std::string_view text);

// Work the next start is told of, in `text`, should this process end before the object goes.
class UnfinishedWork {
 public:
  UnfinishedWork(const std::filesystem::path& folder, std::string_view text);
  ~UnfinishedWork();
  UnfinishedWork(const UnfinishedWork&) = delete;
  UnfinishedWork& operator=(const UnfinishedWork&) = delete;

  // The work can no longer end in this process (the page doing it is gone): it is waited for no
  // more, and its notice stays for the next start.
  void give_up();

 private:
  std::optional<FileDescriptor> fd_;
  std::filesystem::path path_;
  bool counted_ = true;
};

// Waits until no UnfinishedWork of this process is left, for at most `limit`; true when none is.
bool wait_for_unfinished_work(std::chrono::milliseconds limit);

// The notices in `folder` that no running process holds, oldest first, each removed as it is read.
std::vector<std::string> take_start_notices(const std::filesystem::path& folder);
