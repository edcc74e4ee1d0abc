#include "data_files/copy_into_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "data_files/copy_trouble.h"

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> system_error(int err) { return std::unexpected(copy_trouble(err)); }

// Moves `from` to `to` unless something exists at `to`. EEXIST reports a taken name.
int move_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Removes the temporary file and the journal SQLite may have left beside it.
void discard(const TemporaryFile& temporary) {
  ::unlink(temporary.path.c_str());
  ::unlink((temporary.path.native() + std::string(kJournalSuffix)).c_str());
}

}  // namespace

std::expected<CopyOutcome, std::string> copy_into_place(const fs::path& target, mode_t mode, const FillCopy& fill) {
  auto temporary = create_temporary_beside(target, mode);
  if (!temporary) return system_error(temporary.error());
  auto filled = fill(*temporary);
  if (filled && ::fsync(temporary->fd.get()) != 0) filled = system_error(errno);
  if (!filled) {
    discard(*temporary);
    return std::unexpected(filled.error());
  }
  if (int err = move_no_replace(temporary->path, target); err != 0) {
    discard(*temporary);
    if (err == EEXIST) return CopyOutcome::already_there;
    return system_error(err);
  }
  sync_parent_folder(target);
  return CopyOutcome::written;
}
