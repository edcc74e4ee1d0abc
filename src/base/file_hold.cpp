#include "base/file_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "base/copy_bytes.h"

namespace fs = std::filesystem;

namespace {

// SQLite locks the bytes from 0x40000000 (its pending byte) to 0x400001ff (the end of its shared
// range); the hold takes the byte after them.
constexpr off_t kHeldByte = 0x40000200;

using Identity = std::pair<dev_t, ino_t>;

// The files this process holds. Its lock is also held while a file is looked at without a hold,
// so that no hold (and no SQLite connection behind it) begins on that file meanwhile.
struct OwnHolds {
  std::mutex lock;
  std::multiset<Identity> held;
};

OwnHolds& own_holds() {
  static OwnHolds holds;
  return holds;
}

struct flock held_byte(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kHeldByte;
  range.l_len = 1;
  return range;
}

std::optional<Identity> identity_at(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

}  // namespace

std::expected<std::shared_ptr<const FileHold>, int> FileHold::take(const fs::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(errno);
  std::lock_guard registry(own_holds().lock);
  struct flock range = held_byte(F_WRLCK);
  int rc;
  do rc = ::fcntl(file.get(), F_OFD_SETLK, &range);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(errno == EACCES ? EWOULDBLOCK : errno);
  own_holds().held.insert({st.st_dev, st.st_ino});
  return std::shared_ptr<const FileHold>(new FileHold(std::move(file), st.st_dev, st.st_ino, path));
}

FileHold::FileHold(FileDescriptor file, dev_t device, ino_t inode, fs::path path)
    : file_(std::move(file)), device_(device), inode_(inode), path_(std::move(path)) {}

// The descriptor closes after this, which ends the lock.
FileHold::~FileHold() {
  std::lock_guard registry(own_holds().lock);
  own_holds().held.erase(own_holds().held.find({device_, inode_}));
}

bool FileHold::linked() const {
  struct stat st {};
  return ::fstat(file_.get(), &st) != 0 || st.st_nlink > 0;
}

bool FileHold::reached_by(const fs::path& path) const { return identity_at(path) == Identity{device_, inode_}; }

void refuse_commits_once_moved(sqlite3* db, const FileHold& hold) {
  sqlite3_commit_hook(
      db,
      +[](void* held) -> int {
        const auto& file = *static_cast<const FileHold*>(held);
        return file.reached_by(file.path()) ? 0 : 1;
      },
      const_cast<FileHold*>(&hold));
}

std::optional<std::string> head_of_unheld_file(const fs::path& path, std::size_t count) {
  std::lock_guard registry(own_holds().lock);
  auto identity = identity_at(path);
  if (!identity || own_holds().held.contains(*identity)) return std::nullopt;
  auto file = open_regular_file(path);
  if (!file) return std::nullopt;
  struct flock range = held_byte(F_WRLCK);
  if (::fcntl(file->get(), F_OFD_GETLK, &range) != 0 || range.l_type != F_UNLCK) return std::nullopt;
  std::string head(count, '\0');
  int error = 0;
  head.resize(read_up_to(file->get(), head.data(), count, error));
  if (error != 0) return std::nullopt;
  return head;
}
