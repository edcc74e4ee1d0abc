#include "data_files/start_notices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <random>
#include <utility>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoticesFolder = "start-notices";
constexpr std::string_view kNoticeSuffix = ".notice";
constexpr mode_t kNoticeMode = 0600;
constexpr int kNameTries = 8;

// The UnfinishedWork objects of this process.
struct WorkCount {
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
};

WorkCount& work_count() {
  static WorkCount count;
  return count;
}

bool write_whole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // The notice matters most when the machine stops: it must be on the disk before the work begins.
  return ::fdatasync(fd) == 0;
}

std::string read_whole(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// A new notice holding `text`, held under flock; its name begins with the time, so that names sort
// oldest first. Nothing when it cannot be written.
std::optional<std::pair<FileDescriptor, fs::path>> write_notice(const fs::path& folder, std::string_view text) {
  if (folder.empty()) return std::nullopt;
  const fs::path notices = folder / kNoticesFolder;
  std::error_code ec;
  fs::create_directories(notices, ec);
  thread_local std::mt19937 random{std::random_device{}()};
  for (int tries = 0; tries < kNameTries; ++tries) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    fs::path path = notices / fmt::format("{:020}-{:08x}{}", std::chrono::nanoseconds(now).count(), random(), kNoticeSuffix);
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNoticeMode));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    // A start reading notices may have taken this one, still empty, for a dead writer's between its
    // creation and the flock: then it is gone, and another is made.
    struct stat st {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) continue;
    if (!write_whole(fd.get(), text)) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return std::pair{std::move(fd), std::move(path)};
  }
  return std::nullopt;
}

}  // namespace

void leave_start_notice(const fs::path& folder, std::string_view text) { write_notice(folder, text); }

UnfinishedWork::UnfinishedWork(const fs::path& folder, std::string_view text) {
  {
    std::lock_guard guard(work_count().lock);
    ++work_count().running;
  }
  if (auto notice = write_notice(folder, text)) {
    fd_.emplace(std::move(notice->first));
    path_ = std::move(notice->second);
  }
}

UnfinishedWork::~UnfinishedWork() {
  // Removed while still held, so that no start reads it in between.
  if (fd_) ::unlink(path_.c_str());
  give_up();
}

void UnfinishedWork::give_up() {
  fd_.reset();
  if (!std::exchange(counted_, false)) return;
  std::lock_guard guard(work_count().lock);
  --work_count().running;
  work_count().ended.notify_all();
}

bool wait_for_unfinished_work(std::chrono::milliseconds limit) {
  std::unique_lock held(work_count().lock);
  return work_count().ended.wait_for(held, limit, [] { return work_count().running == 0; });
}

std::vector<std::string> take_start_notices(const fs::path& folder) {
  if (folder.empty()) return {};
  std::vector<fs::path> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder / kNoticesFolder, ec))
    if (entry.path().native().ends_with(kNoticeSuffix)) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  std::vector<std::string> texts;
  for (const auto& name : names) {
    FileDescriptor fd(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    // Held: the work of a running process, which will remove it itself.
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    std::string text = read_whole(fd.get());
    ::unlink(name.c_str());
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}
