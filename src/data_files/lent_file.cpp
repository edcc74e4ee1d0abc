#include "data_files/lent_file.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kVfsName = "bramloft-lent";

struct LentFile {
  sqlite3_file base;
  sqlite3_file* lent;
};

sqlite3_file* lent_of(sqlite3_file* file) { return reinterpret_cast<LentFile*>(file)->lent; }

// The lent file stays open: it is the other connection's.
int keep_open(sqlite3_file*) { return SQLITE_OK; }

int read_lent(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* lent = lent_of(file);
  return lent->pMethods->xRead(lent, data, amount, offset);
}

int refuse_write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int refuse_truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int nothing_to_sync(sqlite3_file*, int) { return SQLITE_OK; }

int lent_size(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* lent = lent_of(file);
  return lent->pMethods->xFileSize(lent, size);
}

// No lock is taken, so that another program holding the file can neither stop nor notice the read.
int no_lock(sqlite3_file*, int) { return SQLITE_OK; }
int never_reserved(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}
int no_control(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }

int lent_sector_size(sqlite3_file* file) {
  sqlite3_file* lent = lent_of(file);
  return lent->pMethods->xSectorSize(lent);
}

// Immutable: SQLite then reads the file alone, as it stands, and looks for no journal or WAL.
int immutable(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

// Version 1: no WAL index, no memory map.
const sqlite3_io_methods kLentMethods = {
    1,       keep_open, read_lent,        refuse_write, refuse_truncate, nothing_to_sync, lent_size, no_lock,
    no_lock, never_reserved, no_control, lent_sector_size, immutable,     nullptr,         nullptr,   nullptr,
    nullptr, nullptr,   nullptr};

// The file the next open on this thread borrows.
thread_local sqlite3_file* lending = nullptr;

int open_lent(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || lending == nullptr) {
    auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    return real->xOpen(real, name, file, flags, out_flags);
  }
  auto* lent = reinterpret_cast<LentFile*>(file);
  lent->base.pMethods = &kLentMethods;
  lent->lent = lending;
  if (out_flags != nullptr) *out_flags = SQLITE_OPEN_READONLY;
  return SQLITE_OK;
}

// The name stands for no file: it is not resolved against the working folder or through links.
int name_as_given(sqlite3_vfs*, const char* name, int size, char* out) {
  sqlite3_snprintf(size, out, "%s", name);
  return SQLITE_OK;
}

sqlite3_vfs* lent_vfs() {
  static sqlite3_vfs vfs;
  static std::once_flag registered;
  std::call_once(registered, [] {
    sqlite3_vfs* real = sqlite3_vfs_find("unix");
    vfs = *real;
    vfs.pNext = nullptr;
    vfs.zName = kVfsName;
    vfs.pAppData = real;
    vfs.szOsFile = std::max(real->szOsFile, static_cast<int>(sizeof(LentFile)));
    vfs.xOpen = open_lent;
    vfs.xFullPathname = name_as_given;
    sqlite3_vfs_register(&vfs, 0);
  });
  return &vfs;
}

}  // namespace

sqlite3_file* open_file_of(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr)
    return nullptr;
  return file;
}

std::expected<SqliteHandle, int> open_reader_of(sqlite3_file* file) {
  sqlite3_vfs* vfs = lent_vfs();
  sqlite3* raw = nullptr;
  lending = file;
  const int rc = sqlite3_open_v2("lent", &raw, SQLITE_OPEN_READONLY, vfs->zName);
  lending = nullptr;
  SqliteHandle reader(raw);
  if (rc != SQLITE_OK) return std::unexpected(rc);
  return reader;
}
