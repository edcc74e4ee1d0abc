/*
 * Holds the record folder in one process-wide slot under a mutex. Each PartRecord makes a randomly
 * named file in that folder with O_EXCL and keeps it under an exclusive flock while it lives. It
 * rewrites the file's content with the path it is given and unlinks the file when destroyed.
 */
#include "base/part_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

constexpr mode_t kRecordMode = 0600;
constexpr int kNameTries = 8;

struct RecordsFolder {
  std::mutex lock;
  std::optional<fs::path> folder;
};

RecordsFolder& records_folder() {
  static RecordsFolder records;
  return records;
}

void write_whole(int fd, std::string_view text) {
  // The record is emptied first so that a shorter path leaves no tail of a longer one behind; a
  // failed truncate or write leaves it as it stands.
  if (::ftruncate(fd, 0) != 0) return;
  off_t at = 0;
  while (!text.empty()) {
    const ssize_t n = ::pwrite(fd, text.data(), text.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

void keep_part_records_in(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::lock_guard guard(records_folder().lock);
  records_folder().folder = folder;
}

std::optional<fs::path> part_records_folder() {
  std::lock_guard guard(records_folder().lock);
  return records_folder().folder;
}

PartRecord::PartRecord() {
  const auto folder = part_records_folder();
  if (!folder) return;
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Each try names the record by 16 hex digits of a 64-bit draw. A clash draws again, up to
  // kNameTries times, and any other open error leaves the record inert.
  for (int tries = 0; tries < kNameTries; ++tries) {
    fs::path path = *folder / fmt::format("{:016x}{}", random(), kPartRecordSuffix);
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kRecordMode));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    // A start that clears records may have taken this one for a dead writer's between its creation
    // and the flock; then it is gone, and another is made.
    struct stat st {};
    // A failed lock or stat also moves on to a new name; this descriptor closes as fd goes out of
    // scope.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) continue;
    fd_.emplace(std::move(fd));
    path_ = std::move(path);
    return;
  }
}

PartRecord::~PartRecord() {
  if (fd_ && fd_->get() >= 0) ::unlink(path_.c_str());
}

void PartRecord::names(const fs::path& part) {
  if (!fd_ || fd_->get() < 0) return;
  std::error_code ec;
  const fs::path absolute = fs::absolute(part, ec);
  write_whole(fd_->get(), (ec ? part : absolute).native());
}
