#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "base/copy_bytes.h"
#include "base/temporary_file.h"

namespace fs = std::filesystem;

namespace {

// Fills the temporary file, syncs it and closes it.
std::expected<void, int> fill(TemporaryFile& temporary, std::optional<mode_t> mode, std::string_view contents) {
  std::expected<void, int> done;
  const int fd = temporary.fd.get();
  if (mode && ::fchmod(fd, *mode) != 0) done = std::unexpected(errno);
  if (int err = done ? write_all(fd, contents.data(), contents.size()) : 0; err != 0) done = std::unexpected(err);
  if (done && ::fsync(fd) != 0) done = std::unexpected(errno);
  if (temporary.fd.close() != 0 && done) done = std::unexpected(errno);
  return done;
}

// The file that will be replaced: the path itself, or what an existing link points to; refused
// when something other than a regular file is there. The mode is that of the existing file.
struct Target {
  fs::path path;
  std::optional<mode_t> mode;
};

std::expected<Target, int> resolve_target(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::unexpected(errno);
    // Nothing there, unless it is a link to nothing: renaming over it would drop the link.
    if (::lstat(path.c_str(), &st) == 0) return std::unexpected(kNotRegularFile);
    return Target{path, std::nullopt};
  }
  if (!S_ISREG(st.st_mode)) return std::unexpected(kNotRegularFile);
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return std::unexpected(ec.value());
  return Target{real, st.st_mode & 07777};
}

}  // namespace

std::expected<void, int> replace_file(const fs::path& path, std::string_view contents) {
  auto target = resolve_target(path);
  if (!target) return std::unexpected(target.error());
  auto temporary = create_temporary_beside(target->path, 0666);
  if (!temporary) return std::unexpected(temporary.error());
  auto done = fill(*temporary, target->mode, contents);
  if (done && ::rename(temporary->path.c_str(), target->path.c_str()) != 0) done = std::unexpected(errno);
  if (!done) {
    ::unlink(temporary->path.c_str());
    return done;
  }
  sync_parent_folder(target->path);
  return {};
}
