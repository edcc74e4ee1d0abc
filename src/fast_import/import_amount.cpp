/*
 * Turns amount text from a QIF file into hundredths and words the warnings about doubtful amounts.
 * Each warning quotes the file's text, cut to forty characters, and names the entry by its date
 * and payee.
 */
#include "fast_import/import_amount.h"

#include <fmt/format.h>

#include "fast_import/qif_fields.h"
#include "fast_import/text_space.h"

namespace {

// Longest part of a file's text that a warning quotes, in characters.
constexpr std::size_t kQuotedCharacters = 40;

}  // namespace

std::string plain_amount(std::int64_t minor, int digits) {
  // The magnitude is taken in unsigned arithmetic, so the most negative int64 needs no negation
  // that would overflow. Example: -1205 gives -12.05 with 2 digits and -1205 with 0 digits. The
  // remainder is zero-padded to `digits` places, so 5 with 3 digits gives 0.005.
  std::uint64_t size = minor < 0 ? 0 - static_cast<std::uint64_t>(minor) : minor;
  std::string_view sign = minor < 0 ? "-" : "";
  if (digits <= 0) return fmt::format("{}{}", sign, size);
  std::uint64_t unit = 1;
  for (int i = 0; i < digits; ++i) unit *= 10;
  return fmt::format("{}{}.{:0{}}", sign, size / unit, size % unit, digits);
}

std::string quoted_text(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Continuation bytes are skipped so that characters, not bytes, are counted. At the lead byte
    // of the 41st character the text is cut and an ellipsis added, so text of exactly 40
    // characters comes back whole.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (characters++ == kQuotedCharacters) return fmt::format("{}\u2026", text.substr(0, at));
  }
  return std::string(text);
}

std::string entry_name(PackedDate date, std::optional<std::string_view> payee) {
  if (!payee) return date_text(date);
  return fmt::format("{} ({})", date_text(date), quoted_text(*payee));
}

std::optional<std::int64_t> import_amount(std::optional<std::string_view> text, PackedDate date,
                                          std::optional<std::string_view> payee, ImportWarnings& warnings) {
  // Absent or blank text is a zero amount and raises no warning.
  if (!text || trim(*text).empty()) return 0;
  QifAmountReading reading = read_qif_amount(text);
  // An unreadable amount is warned about and returns no value. Loose commas or rounding keep the
  // value read and only warn; when both apply, the comma wording is used.
  if (!reading.hundredths) {
    warnings.add(WarningKind::doubtful_amount, [&] {
      return fmt::format("Unreadable amount \"{}\" on {}: left unticked (imported as 0 if ticked)", quoted_text(trim(*text)),
                         entry_name(date, payee));
    });
  } else if (reading.loose_commas || reading.rounded) {
    warnings.add(WarningKind::doubtful_amount, [&] {
      std::string amount = fmt::format("Amount \"{}\" on {}", quoted_text(trim(*text)), entry_name(date, payee));
      if (reading.loose_commas) return fmt::format("{} read as {}", amount, plain_amount(*reading.hundredths));
      return fmt::format("{} rounded to {} (2 decimals kept)", amount, plain_amount(*reading.hundredths));
    });
  }
  return reading.hundredths;
}
