/*
 * Counts dropped records per section, in the order sections are first met, then adds one warning
 * per section that quotes its first header.
 */
#include "fast_import/qif_skipped_sections.h"

#include <fmt/format.h>

void SkippedRecords::count(const std::string& section, std::string_view header, std::size_t records) {
  // A section already met keeps its index and first header; only its count grows.
  auto [it, added] = at_.try_emplace(section, sections_.size());
  if (added) sections_.push_back(Section{std::string(header), 0});
  sections_[it->second].records += records;
}

void SkippedRecords::warn(ImportWarnings& warnings) const {
  for (const Section& s : sections_) {
    warnings.add(WarningKind::other, [&] {
      return fmt::format("Skipped {} under \"{}\", a section this program does not read",
                         count_text(s.records, "record", "records"), s.header);
    });
  }
}
