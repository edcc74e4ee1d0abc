#include "data_files/bounded_wait_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kVfsName = "bramloft-bounded-wait";
// As long as the busy timeout of the data file's connection: the longest a window's statement
// waits for another program.
constexpr auto kWaitLimit = std::chrono::milliseconds(5000);
// Sleeps closer together than this belong to one wait (one statement's tries, or the next
// statement of the same refused change).
constexpr auto kSameWait = std::chrono::milliseconds(1000);

struct Wait {
  Clock::time_point began;
  Clock::time_point last_end;
};

thread_local Wait wait;
// SQLite's own: its methods read their own pAppData, which the copy keeps.
sqlite3_vfs* real = nullptr;

int bounded_sleep(sqlite3_vfs*, int microseconds) {
  const auto now = Clock::now();
  if (now - wait.last_end > kSameWait) wait.began = now;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(kWaitLimit - (now - wait.began)).count();
  int slept = 0;
  if (left > 0) slept = real->xSleep(real, static_cast<int>(std::min<long long>(microseconds, left)));
  wait.last_end = Clock::now();
  // SQLite counts what it asked for: the tries go on at once, without waiting, to their end.
  return slept;
}

}  // namespace

const char* bounded_wait_vfs_name() {
  static sqlite3_vfs vfs;
  static std::once_flag registered;
  std::call_once(registered, [] {
    real = sqlite3_vfs_find("unix");
    vfs = *real;
    vfs.pNext = nullptr;
    vfs.zName = kVfsName;
    vfs.xSleep = bounded_sleep;
    sqlite3_vfs_register(&vfs, 0);
  });
  return kVfsName;
}
