#include "data_files/gone_file_rescue.h"

#include <iostream>

#include <fmt/format.h>

#include "data_files/data_file_paths.h"
#include "data_files/path_text.h"
#include "data_files/vacuum_into.h"

namespace fs = std::filesystem;

namespace {

// Enough names for every rescue a person could make of one file.
constexpr int kRescueNames = 100;

// The file's own name first: the recent list and the person's memory both lead there.
std::optional<fs::path> free_name_in(const fs::path& folder, const fs::path& name) {
  if (!anything_at(folder / name)) return folder / name;
  for (int n = 1; n <= kRescueNames; ++n) {
    const std::string mark = n == 1 ? " (rescued)" : fmt::format(" (rescued {})", n);
    const fs::path other = folder / (name.stem().native() + mark + name.extension().native());
    if (!anything_at(other) && !anything_at(lock_path(other))) return other;
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<fs::path>, std::string> rescue_gone_file(const Connection& conn, const fs::path& folder) {
  if (!conn.hold() || conn.hold()->linked()) return std::nullopt;
  const fs::path& path = conn.hold()->path();
  auto target = free_name_in(folder, path.filename());
  if (!target) return std::unexpected(fmt::format("every name for them in {} is taken", path_text(folder)));
  auto copied = vacuum_into(conn, *target);
  if (copied && *copied != CopyOutcome::written) copied = std::unexpected(std::string("another file took its name"));
  if (!copied) {
    std::cerr << "the books of " << path_text(path) << " could not be written into " << path_text(folder) << ": "
              << copied.error() << std::endl;
    return std::unexpected(copied.error());
  }
  std::cerr << "the data file " << path_text(path) << " was gone when it was closed; its books were written to "
            << path_text(*target) << std::endl;
  return target;
}
