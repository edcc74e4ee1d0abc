#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

// Tries at fresh temporary names before giving up; a name is taken only by a crashed earlier write.
constexpr int kTemporaryNameTries = 32;

std::unexpected<std::string> os_error(int err) { return std::unexpected(fmt::format("{} (os error {})", std::strerror(err), err)); }

// A file of our own beside the target, opened exclusively so that no other file is ever written.
struct Temporary {
  int fd = -1;
  fs::path path;
};

std::expected<Temporary, std::string> create_temporary(const fs::path& target) {
  thread_local std::mt19937_64 names{std::random_device{}()};
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    fs::path path = target.parent_path() / fmt::format(".{}.{:012x}.part", target.filename().string(), names() & 0xffffffffffffULL);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return Temporary{fd, std::move(path)};
    if (errno != EEXIST) return os_error(errno);
  }
  return os_error(EEXIST);
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return os_error(errno);
    if (written == 0) return std::unexpected(std::string("failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Fills the temporary file, syncs it and closes it.
std::expected<void, std::string> fill(const Temporary& temporary, std::optional<mode_t> mode, std::string_view contents) {
  std::expected<void, std::string> done;
  if (mode && ::fchmod(temporary.fd, *mode) != 0) done = os_error(errno);
  if (done) done = write_all(temporary.fd, contents);
  if (done && ::fsync(temporary.fd) != 0) done = os_error(errno);
  if (::close(temporary.fd) != 0 && done) done = os_error(errno);
  return done;
}

// The file that will be replaced: the path itself, or what an existing link points to; refused
// when something other than a regular file is there. The mode is that of the existing file.
struct Target {
  fs::path path;
  std::optional<mode_t> mode;
};

std::expected<Target, std::string> resolve_target(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return os_error(errno);
    // Nothing there, unless it is a link to nothing: renaming over it would drop the link.
    if (::lstat(path.c_str(), &st) == 0) return std::unexpected(fmt::format("{} is not a regular file", path.string()));
    return Target{path, std::nullopt};
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(fmt::format("{} is not a regular file", path.string()));
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return os_error(ec.value());
  return Target{real, st.st_mode & 07777};
}

}  // namespace

std::expected<void, std::string> replace_file(const fs::path& path, std::string_view contents) {
  auto target = resolve_target(path);
  if (!target) return std::unexpected(target.error());
  auto temporary = create_temporary(target->path);
  if (!temporary) return std::unexpected(temporary.error());
  auto done = fill(*temporary, target->mode, contents);
  if (done && ::rename(temporary->path.c_str(), target->path.c_str()) != 0) done = os_error(errno);
  if (!done) {
    ::unlink(temporary->path.c_str());
    return done;
  }
  // The rename itself lasts through a crash once the folder is synced; where the folder cannot be
  // opened, the file is in place all the same.
  fs::path folder = target->path.parent_path();
  if (int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return {};
}
