#include "data_files/quicken_snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "base/connection.h"
#include "base/quoted_text.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"
#include "data_files/path_text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadable = "encrypted: file is not a readable SQLite database";
constexpr const char* kFolderPattern = "sorvik-qm-XXXXXX";
constexpr const char* kSnapshotName = "snapshot.sqlite3";

std::unexpected<std::string> system_error() { return std::unexpected(std::string(std::strerror(errno))); }

// SQLite says "file is not a database" for random bytes and for an encrypted store alike.
std::unexpected<std::string> copy_failure(std::string message) {
  if (message.find("not a database") != std::string::npos || message.find("encrypted") != std::string::npos)
    return std::unexpected(std::string(kUnreadable));
  return std::unexpected(std::move(message));
}

// Only a regular file is opened: a FIFO or a device put in its place would stall the window thread.
std::expected<fs::path, std::string> store_file(const fs::path& path) {
  std::error_code ec;
  const fs::path file = fs::is_directory(path, ec) ? path / "data" : path;
  if (!fs::is_regular_file(file, ec)) return std::unexpected(fmt::format("No Quicken data file at {}", quoted_piece(path_text(file))));
  auto absolute = fs::absolute(file, ec);
  if (ec) return std::unexpected(ec.message());
  return absolute;
}

// The new folder (mkdtemp makes it 0700 under a name nobody else has) holding the new, empty file.
std::expected<fs::path, std::string> create_private_file(const fs::path& temp_folder) {
  std::string folder = (temp_folder / kFolderPattern).native();
  if (::mkdtemp(folder.data()) == nullptr) return system_error();
  const fs::path file = fs::path(folder) / kSnapshotName;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    auto failure = system_error();
    ::rmdir(folder.c_str());
    return failure;
  }
  ::close(fd);
  return file;
}

// VACUUM INTO writes into an existing file only when it is empty, as the one just made is.
std::expected<void, std::string> copy_store(const fs::path& store, const fs::path& target) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(sqlite_file_uri(store).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return copy_failure(raw ? sqlite_error(raw) : sqlite3_errstr(rc));
  auto stmt = prepare_statement(db.get(), "VACUUM INTO ?1");
  if (!stmt) return copy_failure(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, target.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return copy_failure(sqlite_error(db.get()));
  return {};
}

}  // namespace

std::expected<fs::path, std::string> snapshot_quicken_store(const fs::path& path, const fs::path& temp_folder) {
  auto store = store_file(path);
  if (!store) return store;
  auto snapshot = create_private_file(temp_folder);
  if (!snapshot) return snapshot;
  if (auto copied = copy_store(*store, *snapshot); !copied) {
    delete_quicken_snapshot(*snapshot);
    return std::unexpected(copied.error());
  }
  return snapshot;
}

void delete_quicken_snapshot(const fs::path& snapshot) {
  std::error_code ec;
  fs::remove(snapshot, ec);
  fs::remove(snapshot.parent_path(), ec);
}
