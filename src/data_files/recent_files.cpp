#include "data_files/recent_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "base/replace_file.h"
#include "base/utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecentFilesKept = 8;

}  // namespace

std::vector<std::string> read_recent_files(const fs::path& recent_json) {
  std::ifstream in(recent_json, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The JSON reader would skip a byte-order mark; the list's format has none.
  if (in.bad() || !is_valid_utf8(text) || text.starts_with("\xEF\xBB\xBF")) return {};
  auto list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return {};
  std::vector<std::string> paths;
  for (const auto& entry : list) {
    if (!entry.is_string()) return {};
    paths.push_back(entry.get<std::string>());
  }
  return paths;
}

void add_recent_file(const fs::path& recent_json, const std::string& path) {
  auto paths = read_recent_files(recent_json);
  std::erase(paths, path);
  paths.insert(paths.begin(), path);
  if (paths.size() > kRecentFilesKept) paths.resize(kRecentFilesKept);
  // Replaced whole: the import tasks read the list while the window thread may be writing it.
  (void)replace_file(recent_json, nlohmann::json(paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
