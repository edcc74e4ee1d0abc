#include "data_files/leftover_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/regular_file.h"
#include "base/temporary_file.h"

namespace fs = std::filesystem;

namespace {

bool is_journal(const fs::path& path) { return path.native().ends_with(kJournalSuffix); }

// A copy being written holds its file under flock. Opening and closing the file here would drop
// SQLite's own locks on it were this process writing it, but nothing else ever reads that file.
void remove_unless_held(const fs::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  ::unlink(path.c_str());
  ::unlink((path.native() + std::string(kJournalSuffix)).c_str());
}

}  // namespace

void remove_leftover_copies(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_temporary_name(it->path().filename().native())) found.push_back(it->path());
  for (const auto& path : found)
    if (!is_journal(path)) remove_unless_held(path);
  // A journal whose file has gone is a leftover of its own.
  for (const auto& path : found) {
    if (!is_journal(path)) continue;
    const fs::path file = path.native().substr(0, path.native().size() - kJournalSuffix.size());
    if (!fs::exists(fs::symlink_status(file, ec))) ::unlink(path.c_str());
  }
}
