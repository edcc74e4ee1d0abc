// A full disk beneath SQLite, for tests that cannot mount one: while an object of this type lives,
// the default VFS is one whose files under a given folder take writes up to a budget of bytes, and
// past it fail as on a full disk (SQLITE_FULL), or, with `stall`, wait for ever, as a copy does
// that is to be killed halfway. A WAL index takes its room from the budget as it grows on disk;
// where there is none, SQLite fails with "disk I/O error" and the system's ENOSPC, as on a real
// full disk. Connections opened meanwhile keep it; one object at a time.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace full_disk_detail {

inline sqlite3_vfs* real_vfs = nullptr;
inline sqlite3_vfs vfs{};
inline std::string folder;
inline std::atomic<std::int64_t> budget{0};
inline bool stall = false;

// The unix VFS gives files of different kinds different methods: each gets a copy whose xWrite
// keeps to the budget.
struct Limited {
  const sqlite3_io_methods* real = nullptr;
  sqlite3_io_methods methods{};
};
inline std::array<Limited, 8> limited{};
// The name of each open database file, whose WAL index lies beside it.
inline std::mutex names_lock;
inline std::map<const sqlite3_file*, std::string> names;

// Takes from the budget the room the WAL index of `file` needs on disk to hold `size` bytes.
inline bool room_for_wal_index(sqlite3_file* file, std::int64_t size) {
  std::string shm;
  {
    std::lock_guard lock(names_lock);
    auto named = names.find(file);
    if (named == names.end()) return budget.load() > 0;
    shm = named->second + "-shm";
  }
  std::error_code ec;
  const auto on_disk = static_cast<std::int64_t>(std::filesystem::file_size(shm, ec));
  const std::int64_t growth = ec ? size : size - on_disk;
  return growth <= 0 || budget.fetch_sub(growth) >= growth;
}

inline int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (budget.fetch_sub(amount) < amount) {
    while (stall) ::pause();
    return SQLITE_FULL;
  }
  for (const auto& l : limited)
    if (&l.methods == file->pMethods) return l.real->xWrite(file, data, amount, offset);
  return SQLITE_IOERR_WRITE;
}

inline int shm_map(sqlite3_file* file, int page, int page_size, int extend, void volatile** mapped) {
  for (const auto& l : limited) {
    if (&l.methods != file->pMethods) continue;
    if (extend && !room_for_wal_index(file, static_cast<std::int64_t>(page + 1) * page_size)) {
      errno = ENOSPC;
      return SQLITE_IOERR_SHMSIZE;
    }
    return l.real->xShmMap(file, page, page_size, extend, mapped);
  }
  return SQLITE_IOERR_SHMMAP;
}

inline int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  const int rc = real_vfs->xOpen(real_vfs, name, file, flags, out_flags);
  if (rc != SQLITE_OK || name == nullptr || file->pMethods == nullptr || !std::string_view(name).starts_with(folder))
    return rc;
  for (auto& l : limited) {
    if (l.real == nullptr) {
      l.real = file->pMethods;
      l.methods = *file->pMethods;
      l.methods.xWrite = write;
      if (l.methods.iVersion >= 2 && l.methods.xShmMap != nullptr) l.methods.xShmMap = shm_map;
    }
    if (l.real == file->pMethods) {
      file->pMethods = &l.methods;
      break;
    }
  }
  if (flags & SQLITE_OPEN_MAIN_DB) {
    std::lock_guard lock(names_lock);
    names[file] = name;
  }
  return rc;
}

}  // namespace full_disk_detail

class FullDiskVfs {
 public:
  FullDiskVfs(const std::filesystem::path& folder, std::int64_t budget, bool stall = false) {
    namespace d = full_disk_detail;
    d::real_vfs = sqlite3_vfs_find(nullptr);
    d::vfs = *d::real_vfs;
    d::vfs.pNext = nullptr;
    d::vfs.zName = "full-disk";
    d::vfs.xOpen = d::open;
    d::folder = std::filesystem::absolute(folder).native();
    d::budget = budget;
    d::stall = stall;
    sqlite3_vfs_register(&d::vfs, 1);
  }
  // From now on the disk takes `room` more bytes: it fills up under an open connection.
  void leave_room(std::int64_t room) { full_disk_detail::budget = room; }
  // The default VFS it stood in for is the default again, not whichever VFS was registered next.
  ~FullDiskVfs() {
    sqlite3_vfs_unregister(&full_disk_detail::vfs);
    sqlite3_vfs_register(full_disk_detail::real_vfs, 1);
  }
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;
};
