/*
 * Makes the day's backup of a data file and prunes the daily copies to fourteen. In WAL mode the
 * copy runs through a fresh connection, either on a background jthread or on the caller's thread.
 * Those copies are serialised by one mutex, and in any other mode the copy is made at once on the
 * caller's connection. Each copy registers its data file in a shared multiset for its whole run,
 * so finish_daily_backups_of can hold back a close until the copy ends. finish_daily_backups joins
 * the background threads, and all this state lives in one function-local static.
 */
#include "data_files/daily_backup.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "base/utc_date.h"
#include "data_files/backup_family.h"
#include "data_files/data_file_paths.h"

namespace fs = std::filesystem;

namespace {

// The prefix (7 characters), the date (10) and ".sqlite3" (8) make 25.
constexpr std::size_t kDailyNameLength = 25;
constexpr std::size_t kDailyBackupsKept = 14;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// The threads come last: at the process's end they are joined before what they use goes.
struct BackgroundCopies {
  // Copies never overlap: a later one finds the day's copy made and only prunes.
  std::mutex one_at_a_time;
  // The data files copied now or waiting for their turn.
  std::mutex copying_lock;
  // A multiset, because one file may have several copies running or queued. Each copy erases only
  // its own iterator.
  std::multiset<fs::path> copying;
  std::condition_variable copied;
  std::mutex threads_lock;
  std::vector<std::jthread> threads;
};

BackgroundCopies& background() {
  static BackgroundCopies copies;
  return copies;
}

bool in_wal_mode(const Connection& conn) {
  auto mode = query_text(conn.get(), "PRAGMA journal_mode");
  return mode && *mode && **mode == "wal";
}

std::expected<void, std::string> copy_through_own_connection(const fs::path& data_file, const std::string& today) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(sqlite_file_uri(data_file).c_str(), &raw, kOpenFlags, nullptr);
  Connection conn;
  conn.db.reset(raw);
  // `conn` already owns the handle, so a failed open is still closed. The text comes from the
  // handle when one was made, and otherwise from the return code.
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  // Lets the copy wait for the page's writer instead of failing at once.
  if (auto set = run_script(raw, "PRAGMA busy_timeout = 5000;"); !set) return set;
  return make_daily_backup(conn, backups_folder(data_file), today);
}

// Counts as under way from its call to its end, so that the file's close waits for it.
class CopyUnderWay {
 public:
  explicit CopyUnderWay(const fs::path& data_file) {
    std::lock_guard lock(background().copying_lock);
    // Registered before the serial lock is taken, so a queued copy already holds back a close.
    entry_ = background().copying.insert(data_file);
  }
  ~CopyUnderWay() {
    {
      std::lock_guard lock(background().copying_lock);
      background().copying.erase(entry_);
    }
    // Notified after the lock is released. Every waiter rechecks whether its own file is still
    // listed.
    background().copied.notify_all();
  }
  CopyUnderWay(const CopyUnderWay&) = delete;
  CopyUnderWay& operator=(const CopyUnderWay&) = delete;

 private:
  std::multiset<fs::path>::iterator entry_;
};

std::expected<void, std::string> copy_in_turn(const fs::path& data_file, const std::string& today) {
  // Declared first, so it is destroyed last, after the serial lock is released.
  CopyUnderWay under_way(data_file);
  std::lock_guard serial(background().one_at_a_time);
  return copy_through_own_connection(data_file, today);
}

std::string daily_backup_name(const std::string& today) { return "sorvik-" + today + ".sqlite3"; }

// Readied at once, so that a copy that cannot even begin (a folder that cannot be written) is
// answered to the caller, not only printed.
std::expected<void, std::string> ready_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  // create_directories succeeds on an existing folder, so this check also catches a folder that
  // exists but cannot be written or entered.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

}  // namespace

bool is_daily_backup_name(std::string_view name) {
  // Counts characters, not bytes. A pre-import name is 7 + 17 + 14 + 8 = 46 characters, so it
  // never passes.
  return character_count(name) == kDailyNameLength && name.starts_with("sorvik-") && name.ends_with(".sqlite3");
}

std::expected<void, std::string> make_daily_backup(const Connection& conn, const fs::path& folder,
                                                   const std::string& today) {
  auto made = make_backup(conn, folder, daily_backup_name(today), is_daily_backup_name, kDailyBackupsKept);
  if (!made) return std::unexpected(made.error());
  return {};
}

std::expected<void, std::string> back_up_today(const Connection& conn, const fs::path& data_file) {
  if (auto ready = ready_folder(backups_folder(data_file)); !ready)
    return std::unexpected(backup_not_made_text(daily_backup_name(today_utc()), ready.error()));
  if (!in_wal_mode(conn)) return make_daily_backup(conn, backups_folder(data_file), today_utc());
  std::lock_guard lock(background().threads_lock);
  // The day is captured when the copy is scheduled, so a copy that waits past midnight keeps the
  // day it was asked for.
  background().threads.emplace_back([data_file, today = today_utc()] {
    // No caller waits for this thread, so a failure can only be printed.
    if (auto made = copy_in_turn(data_file, today); !made) std::cerr << "backup failed: " << made.error() << std::endl;
  });
  return {};
}

std::expected<void, std::string> back_up_today_and_wait(Guarded<Connection>& conn, const fs::path& data_file) {
  {
    auto locked = conn.lock();
    // The lock's scope ends before copy_in_turn, so the page keeps its connection while the copy
    // runs.
    if (!in_wal_mode(*locked)) return make_daily_backup(*locked, backups_folder(data_file), today_utc());
  }
  return copy_in_turn(data_file, today_utc());
}

void finish_daily_backups_of(const fs::path& data_file) {
  std::unique_lock lock(background().copying_lock);
  // Waits for queued copies as well as running ones. Paths compare lexically, so another spelling
  // of the same file does not match.
  background().copied.wait(lock, [&] { return !background().copying.contains(data_file); });
}

void finish_daily_backups() {
  std::vector<std::jthread> running;
  {
    std::lock_guard lock(background().threads_lock);
    // Swapped under the lock and joined outside it, so back_up_today is not blocked during the
    // joins. Threads started meanwhile stay in the vector.
    running.swap(background().threads);
  }
  for (auto& thread : running) thread.join();
}
