#include "data_files/open_file_family.h"

#include <sys/stat.h>

#include <optional>

#include <fmt/format.h>

#include "base/quoted_text.h"
#include "data_files/data_file_paths.h"

namespace fs = std::filesystem;

namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_id(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The path with its links and ".." resolved as far as it exists.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(path, ec);
  return ec ? path : real;
}

// Where a file is, or would be made: its folder, as a file, and its name in it.
struct Place {
  FileId folder;
  fs::path name;
  bool operator==(const Place&) const = default;
};

std::optional<Place> place_of(const fs::path& path) {
  const fs::path real = resolved(path);
  auto folder = file_id(real.has_parent_path() ? real.parent_path() : fs::path("."));
  if (!folder) return std::nullopt;
  return Place{*folder, real.filename()};
}

// The same file where both exist; else the same name in the same folder, where one of them is
// still to be made (SQLite makes a -journal or -wal when it needs one).
bool same_file(const fs::path& a, const fs::path& b) {
  const auto id_a = file_id(a), id_b = file_id(b);
  if (id_a && id_a == id_b) return true;
  const auto place_a = place_of(a), place_b = place_of(b);
  return place_a && place_a == place_b;
}

bool inside_folder(const fs::path& target, const fs::path& folder) {
  const auto folder_id = file_id(folder);
  if (!folder_id) return false;
  for (fs::path p = resolved(target).parent_path(); !p.empty(); p = p.parent_path()) {
    if (file_id(p) == folder_id) return true;
    if (p == p.parent_path()) break;
  }
  return false;
}

std::string name_of(const fs::path& path) {
  const fs::path name = path.has_filename() ? path.filename() : resolved(path).filename();
  return escape_controls(name.native());
}

}  // namespace

std::expected<void, std::string> check_outside_open_file_family(const fs::path& target, const fs::path& data_file,
                                                                bool still_there) {
  const std::string name = name_of(target);
  if (still_there && same_file(target, data_file))
    return std::unexpected(fmt::format("{} is the open data file; choose another name.", name));
  for (const fs::path& beside : {lock_path(data_file), backups_folder(data_file), sqlite_companion(data_file, "-wal"),
                                 sqlite_companion(data_file, "-shm"), sqlite_companion(data_file, "-journal")}) {
    if (same_file(target, beside))
      return std::unexpected(fmt::format("{} belongs to the open data file {}; choose another name.", name,
                                         name_of(data_file)));
  }
  if (inside_folder(target, backups_folder(data_file)))
    return std::unexpected(fmt::format(
        "{} would be in the backups folder of the open data file {}; choose another folder.", name,
        name_of(data_file)));
  return {};
}
