/*
 * Owns a descriptor that its destructor closes unless close already ran (close leaves -1 behind).
 * Files are opened read-only without blocking, and anything fstat shows as not regular is refused.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() { return ::close(std::exchange(fd_, -1)); }

std::expected<FileDescriptor, int> open_regular_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(kNotRegularFile);
  return file;
}
