#include "data_files/data_file_paths.h"

#include <string>

namespace fs = std::filesystem;

namespace {

// A path without a file name (empty, or ending in a separator) is left as it is, so that
// opening it fails instead of creating a hidden ".lock" beside it.
fs::path with_extension(const fs::path& data_file, const char* extension) {
  if (!data_file.has_filename()) return data_file;
  return fs::path(data_file).replace_extension(extension);
}

}  // namespace

fs::path lock_path(const fs::path& data_file) { return with_extension(data_file, "lock"); }

fs::path backups_folder(const fs::path& data_file) { return with_extension(data_file, "backups"); }

fs::path sqlite_companion(const fs::path& data_file, std::string_view suffix) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(data_file, ec);
  return fs::path((ec ? data_file : real).native() + std::string(suffix));
}

bool anything_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}
