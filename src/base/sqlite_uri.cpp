#include "base/sqlite_uri.h"

#include <fmt/format.h>

namespace {

bool passes_unencoded(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '-' || c == '_' || c == '~';
}

}  // namespace

std::string sqlite_file_uri(const std::filesystem::path& path, std::string_view query) {
  // An empty authority before an absolute path, so that one beginning "//" is not read as a host.
  std::string uri = path.is_absolute() ? "file://" : "file:";
  for (unsigned char c : path.native()) {
    if (passes_unencoded(c))
      uri += static_cast<char>(c);
    else
      uri += fmt::format("%{:02X}", c);
  }
  if (!query.empty()) uri += fmt::format("?{}", query);
  return uri;
}
