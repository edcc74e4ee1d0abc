#include "base/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = ".bramloft-part";
constexpr std::size_t kRandomDigits = 12;
// Tries at fresh names before giving up; a name is taken only by a leftover of an earlier write.
constexpr int kNameTries = 32;
// What a temporary name adds to the target's: the two dots, the digits, the mark, and SQLite's journal.
constexpr std::size_t kAddedBytes = 2 + kRandomDigits + kMark.size() + kJournalSuffix.size();

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The target's name, cut on a character boundary so that the temporary name fits NAME_MAX.
std::string_view kept_part(std::string_view name) {
  if (name.size() <= NAME_MAX - kAddedBytes) return name;
  std::size_t end = NAME_MAX - kAddedBytes;
  while (end > 0 && is_continuation_byte(name[end])) --end;
  return name.substr(0, end);
}

}  // namespace

std::expected<TemporaryFile, int> create_temporary_beside(const fs::path& target, mode_t mode) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string name = target.filename().native();
  PartRecord record;
  for (int tries = 0; tries < kNameTries; ++tries) {
    const fs::path path = target.parent_path() / fmt::format(".{}.{:0{}x}{}", kept_part(name),
                                                             random() & 0xffffffffffffULL, kRandomDigits, kMark);
    record.names(path);
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() >= 0) {
      // Cannot fail on a file nobody else has open; where the file system has no flock, the file is
      // written all the same.
      ::flock(fd.get(), LOCK_EX | LOCK_NB);
      return TemporaryFile{std::move(fd), path, std::move(record)};
    }
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

bool is_temporary_name(std::string_view name) {
  if (name.ends_with(kJournalSuffix)) name.remove_suffix(kJournalSuffix.size());
  if (!name.starts_with('.') || !name.ends_with(kMark)) return false;
  name.remove_suffix(kMark.size());
  if (name.size() < kRandomDigits + 2) return false;
  const std::string_view digits = name.substr(name.size() - kRandomDigits);
  return name[name.size() - kRandomDigits - 1] == '.' &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void sync_parent_folder(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
