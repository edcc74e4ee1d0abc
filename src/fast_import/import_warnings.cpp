#include "fast_import/import_warnings.h"

#include <fmt/format.h>

namespace {

// The words that count the rest of each kind, in the order of WarningKind.
constexpr const char* kMoreOf[] = {"records without a date", "doubtful amounts", "warnings"};

}  // namespace

std::string group_digits(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

void ImportWarnings::append(ImportWarnings&& later) {
  for (ImportWarning& warning : later.kept_) add(warning.kind, [&] { return std::move(warning.text); });
  for (std::size_t kind = 0; kind < more_.size(); ++kind) more_[kind] += later.more_[kind];
}

std::vector<std::string> ImportWarnings::texts() && {
  std::vector<std::string> texts;
  texts.reserve(kept_.size() + more_.size());
  for (ImportWarning& warning : kept_) texts.push_back(std::move(warning.text));
  for (std::size_t kind = 0; kind < more_.size(); ++kind)
    if (more_[kind] > 0) texts.push_back(fmt::format("\u2026 and {} more {}", group_digits(more_[kind]), kMoreOf[kind]));
  return texts;
}
