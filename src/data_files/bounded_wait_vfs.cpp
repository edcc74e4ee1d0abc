#include "data_files/bounded_wait_vfs.h"
#include "data_files/busy_timeout.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The longest a window's statement waits for another program.
constexpr auto kWaitLimit = std::chrono::milliseconds(kBusyTimeoutMs);
// Sleeps closer together than this belong to one wait (one statement's tries, or the next
// statement of the same refused change).
constexpr auto kSameWait = std::chrono::milliseconds(1000);

// A copy of a file system with its own sleep; its other methods are the original's, which read
// the original's pAppData, kept in the copy.
struct BoundedVfs {
  sqlite3_vfs vfs;  // first: SQLite hands the sleep this address
  sqlite3_vfs* base;
  std::string name;
};

struct Wait {
  Clock::time_point began;
  Clock::time_point last_end;
};

thread_local Wait wait;

int bounded_sleep(sqlite3_vfs* vfs, int microseconds) {
  sqlite3_vfs* base = reinterpret_cast<BoundedVfs*>(vfs)->base;
  const auto now = Clock::now();
  if (now - wait.last_end > kSameWait) wait.began = now;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(kWaitLimit - (now - wait.began)).count();
  int slept = 0;
  if (left > 0) slept = base->xSleep(base, static_cast<int>(std::min<long long>(microseconds, left)));
  wait.last_end = Clock::now();
  // Past the limit SQLite's tries go on without waiting, to their end and its refusal.
  return slept;
}

}  // namespace

const char* bounded_wait_vfs_name() {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<BoundedVfs>> made;  // registered for the whole run
  const std::lock_guard lock(mutex);
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  for (const auto& bounded : made)
    if (bounded->base == base || &bounded->vfs == base) return bounded->name.c_str();
  auto bounded = std::make_unique<BoundedVfs>(BoundedVfs{*base, base, "bramloft-bounded-wait-" + std::to_string(made.size())});
  bounded->vfs.pNext = nullptr;
  bounded->vfs.zName = bounded->name.c_str();
  bounded->vfs.xSleep = bounded_sleep;
  sqlite3_vfs_register(&bounded->vfs, 0);
  return made.emplace_back(std::move(bounded))->name.c_str();
}
