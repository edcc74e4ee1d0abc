// Files carried inside the executable: the page's assets (Brotli-compressed, keyed by request
// path) and the window icons (PNG). The build generates the tables from the files on disk.
#pragma once

#include <span>
#include <string_view>

struct EmbeddedFile {
  std::string_view path;  // begins with "/"
  std::string_view data;
};

struct EmbeddedFiles {
  std::span<const EmbeddedFile> files;
  // "'sha256-<base64>'" of every script's uncompressed bytes, sorted: the script sources that
  // the content-security policy allows besides the page's own origin.
  std::span<const std::string_view> script_hashes;
};

// The page build, Brotli-compressed; main hands it to build_app_context.
EmbeddedFiles page_assets();

// The window icons, as PNG files, smallest first.
EmbeddedFiles window_icons();
