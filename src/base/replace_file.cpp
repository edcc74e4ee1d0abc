#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/temporary_file.h"

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> os_error(int err) { return std::unexpected(fmt::format("{} (os error {})", std::strerror(err), err)); }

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
std::expected<void, std::string> fill(TemporaryFile& temporary, std::optional<mode_t> mode, std::string_view contents) {
  std::expected<void, std::string> done;
  const int fd = temporary.fd.get();
  if (mode && ::fchmod(fd, *mode) != 0) done = os_error(errno);
  if (done) done = write_all(fd, contents);
  if (done && ::fsync(fd) != 0) done = os_error(errno);
  if (temporary.fd.close() != 0 && done) done = os_error(errno);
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
  auto temporary = create_temporary_beside(target->path, 0666);
  if (!temporary) return os_error(temporary.error());
  auto done = fill(*temporary, target->mode, contents);
  if (done && ::rename(temporary->path.c_str(), target->path.c_str()) != 0) done = os_error(errno);
  if (!done) {
    ::unlink(temporary->path.c_str());
    return done;
  }
  sync_parent_folder(target->path);
  return {};
}
