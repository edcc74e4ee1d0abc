/*
 * Converts row statuses to and from their texts and formats fingerprints as text. kStatusTexts is
 * indexed by RowStatus's numeric value, so its order must match the enum's.
 */
#include "fast_import/staged_row.h"

#include <array>

#include <fmt/format.h>

namespace {

constexpr std::array<std::string_view, 4> kStatusTexts = {"new", "duplicate", "possible", "counterpart"};

}  // namespace

std::string fingerprint_hex(std::uint32_t value) { return fmt::format("{:08x}", value); }

std::string_view status_text(RowStatus status) { return kStatusTexts[static_cast<std::size_t>(status)]; }

// Exact, case-sensitive comparison with each of the four texts in turn.
std::optional<RowStatus> status_of(std::string_view text) {
  for (std::size_t i = 0; i < kStatusTexts.size(); ++i)
    if (kStatusTexts[i] == text) return static_cast<RowStatus>(i);
  return std::nullopt;
}

std::optional<std::string> import_fp_text(const StagedRow& row) {
  if (!row.has_import_fp) return std::nullopt;
  return fingerprint_hex(row.import_fp);
}
