#include "fast_import/qif_long_line.h"

#include <fmt/format.h>

#include "fast_import/import_amount.h"

namespace {

// The byte length of the text's first `characters` UTF-8 characters.
std::size_t characters_length(std::string_view text, std::size_t characters) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters-- == 0) return at;
  return text.size();
}

}  // namespace

std::string_view cut_long_line(std::string_view line, ImportWarnings& warnings) {
  // No line has more characters than bytes.
  if (line.size() <= kQifLineCharacters) return line;
  std::size_t kept = characters_length(line, kQifLineCharacters);
  if (kept == line.size()) return line;
  warnings.add(WarningKind::other, [&] {
    return fmt::format("Line \"{}\" cut to its first {} characters", quoted_text(line), group_digits(kQifLineCharacters));
  });
  return line.substr(0, kept);
}
