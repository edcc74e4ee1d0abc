/*
 * Maps a request path to an embedded asset by trying a fixed list of candidate keys, and gives a
 * media type by file extension; both are plain lookups over small tables, with nothing kept
 * between calls.
 */
#include "shell/asset_lookup.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// A linear scan comparing whole paths; the first entry with an equal path wins, so a duplicate
// path later in the table is never returned.
const EmbeddedFile* find_exact(const EmbeddedFiles& table, std::string_view key) {
  auto it = std::find_if(table.files.begin(), table.files.end(), [&](const EmbeddedFile& f) { return f.path == key; });
  return it == table.files.end() ? nullptr : &*it;
}

}  // namespace

const EmbeddedFile* find_asset(const EmbeddedFiles& table, std::string_view request_path) {
  std::string_view path = request_path;
  if (path.ends_with('/')) path.remove_suffix(1);
  if (path.starts_with('/')) path.remove_prefix(1);
  // For "/docs/" the key is "/docs", tried as "/docs", "/docs.html", "/docs/index.html", then
  // "/index.html"; for "/" or "" the first candidate is "/index.html".
  const std::string key = path.empty() ? "/index.html" : "/" + std::string(path);
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
    if (const EmbeddedFile* file = find_exact(table, candidate)) return file;
  return nullptr;
}

std::string_view media_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes)
    if (path.ends_with(extension)) return type;
  return "application/octet-stream";
}
