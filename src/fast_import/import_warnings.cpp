/*
 * Formats counts and keeps warning lists. group_digits puts a comma before each group of three
 * digits from the right, and count_text picks the singular only for one. ImportWarnings::append
 * passes a later list's kept warnings through add, and texts ends with one "… and N more" line per
 * kind counted.
 */
#include "fast_import/import_warnings.h"

#include <fmt/format.h>

#include <utility>

namespace {

// The words that count the rest of each kind (one, many), in the order of WarningKind.
constexpr std::pair<const char*, const char*> kMoreOf[] = {
    {"record without a date", "records without a date"},
    {"doubtful amount", "doubtful amounts"},
    {"warning", "warnings"},
};

}  // namespace

// 1234567 has seven digits; commas go before i = 1 and i = 4, giving "1,234,567".
std::string group_digits(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string count_text(std::size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", group_digits(n), n == 1 ? one : many);
}

void ImportWarnings::append(ImportWarnings&& later) {
  // Once this list holds kKeptWarnings, the later ones are only counted, and their texts are never
  // moved.
  for (ImportWarning& warning : later.kept_) add(warning.kind, [&] { return std::move(warning.text); });
  for (std::size_t kind = 0; kind < more_.size(); ++kind) more_[kind] += later.more_[kind];
}

std::vector<std::string> ImportWarnings::texts() && {
  std::vector<std::string> texts;
  texts.reserve(kept_.size() + more_.size());
  for (ImportWarning& warning : kept_) texts.push_back(std::move(warning.text));
  for (std::size_t kind = 0; kind < more_.size(); ++kind) {
    if (more_[kind] == 0) continue;
    const auto [one, many] = kMoreOf[kind];
    texts.push_back(fmt::format("\u2026 and {}", count_text(more_[kind], fmt::format("more {}", one), fmt::format("more {}", many))));
  }
  return texts;
}
