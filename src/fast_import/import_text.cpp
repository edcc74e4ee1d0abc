#include "fast_import/import_text.h"

#include <cstdio>
#include <cstdlib>

TextRef ImportText::add(std::string_view text) {
  std::size_t offset = file_.size() + added_.size();
  if (offset + text.size() >= 2 * kMaxFileBytes) {
    // A file within the limit cannot make staging write this much; the refs would wrap.
    std::fprintf(stderr, "import text over %zu bytes\n", 2 * kMaxFileBytes);
    std::abort();
  }
  added_ += text;
  return TextRef{static_cast<std::uint32_t>(offset + 1), static_cast<std::uint32_t>(text.size())};
}
