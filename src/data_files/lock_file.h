// The lock file beside a data file: opened read-write (created, never truncated), then locked
// with an exclusive, fail-immediately flock on its own open file description, so that a second
// opening in this process is refused as well as another process's. The lock ends when the
// object (the last descriptor of that open file) goes; the file itself stays on disk.
#pragma once

#include <expected>
#include <filesystem>

class LockFile {
 public:
  // Opens or creates the file; the error is the system's error number.
  static std::expected<LockFile, int> open(const std::filesystem::path& path);

  // Takes the exclusive lock without waiting; false when another opening holds it.
  bool try_lock();

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

 private:
  explicit LockFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};
