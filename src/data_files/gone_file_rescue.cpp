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

// The old path itself first: the recent list and the person's memory both lead there.
std::optional<fs::path> free_name_beside(const fs::path& path) {
  if (!anything_at(path)) return path;
  for (int n = 1; n <= kRescueNames; ++n) {
    const std::string mark = n == 1 ? " (rescued)" : fmt::format(" (rescued {})", n);
    const fs::path name = path.parent_path() / (path.stem().native() + mark + path.extension().native());
    if (!anything_at(name) && !anything_at(lock_path(name))) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> rescue_gone_file(const Connection& conn) {
  const auto& hold = conn.hold();
  if (!hold || hold->linked()) return std::nullopt;
  auto target = free_name_beside(hold->path());
  if (!target) return std::nullopt;
  if (auto copied = vacuum_into(conn, *target); !copied || *copied != CopyOutcome::written) {
    std::cerr << "the books of " << path_text(hold->path()) << " could not be rescued"
              << (copied ? std::string() : ": " + copied.error()) << std::endl;
    return std::nullopt;
  }
  std::cerr << "the data file " << path_text(hold->path()) << " was gone when it was closed; its books were written to "
            << path_text(*target) << std::endl;
  return target;
}
