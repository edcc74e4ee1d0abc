// Reading a file only when it is a regular file. The file is opened without blocking, so that a
// FIFO or a device in its place can never stall the caller, and it is checked on the open
// descriptor, so that nothing can be put in its place between the check and the read.
#pragma once

#include <expected>
#include <filesystem>
#include <utility>

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor();
  int get() const { return fd_; }
  // Closes now, so that a failure of the close itself is seen: 0, or -1 with errno set.
  int close();

 private:
  int fd_;
};

// The error of open_regular_file for a path that names something other than a regular file.
inline constexpr int kNotRegularFile = -1;

// The file opened for reading, or the system's error number (kNotRegularFile for a folder, a
// FIFO, a device or a socket). Links are followed.
std::expected<FileDescriptor, int> open_regular_file(const std::filesystem::path& path);
