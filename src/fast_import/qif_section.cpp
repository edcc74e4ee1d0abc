/*
 * Turns QIF header lines into lower-cased section texts, sorts sections by the kind of record they
 * hold, and maps QIF type texts to account types. Each header line is passed to parse_qif_header
 * together with the section before it, so option and clear lines carry that section on.
 * classify_qif_section and map_qif_account_type then read the section it returns.
 */
#include "fast_import/qif_section.h"

#include <array>

#include "base/ascii_case.h"
#include "fast_import/text_space.h"
#include "fast_import/unicode_lower.h"

bool qif_header_keeps_section(std::string_view line) {
  return equals_ascii_lower(line.substr(0, 7), "!option") || equals_ascii_lower(line.substr(0, 6), "!clear");
}

// "!Type: Bank" gives "bank" (lowered, then trimmed after the prefix), "!Account" gives "account",
// a lone "!" gives an empty section, and any other line just loses its "!", so "!Foo" gives "foo".
std::string parse_qif_header(std::string_view previous_section, std::string_view line) {
  if (qif_header_keeps_section(line)) return std::string(previous_section);
  std::string lower = lower_text(line);
  std::string_view l = lower;
  if (l.starts_with("!type:")) return std::string(trim(l.substr(6)));
  if (l == "!account") return "account";
  if (l == "!") return {};
  return std::string(l.substr(1));
}

bool is_quietly_skipped_section(std::string_view section) { return section == "memorized" || section == "class"; }

bool is_cash_account_type(std::string_view section) {
  std::string lower = lower_text(section);
  for (std::string_view s : {"bank", "cash", "ccard", "oth a", "oth l"})
    if (lower == s) return true;
  return false;
}

// Cash types are lowered before they are compared, so any case matches them; the other names are
// compared exactly and expect the lower-cased text that parse_qif_header returns.
QifSectionKind classify_qif_section(std::string_view section) {
  if (is_cash_account_type(section)) return QifSectionKind::transactions;
  if (section == "account") return QifSectionKind::account_list;
  if (section == "cat") return QifSectionKind::category_list;
  if (section == "invst" || section == "security") return QifSectionKind::investment;
  if (section == "prices") return QifSectionKind::prices;
  return QifSectionKind::none;
}

std::optional<std::string> map_qif_account_type(std::string_view text) {
  struct Mapping {
    std::string_view qif;
    std::string_view type;
  };
  static constexpr std::array kTypes = {
      Mapping{"bank", "checking"},       Mapping{"cash", "cash"},          Mapping{"ccard", "credit"},
      Mapping{"oth a", "asset"},         Mapping{"oth l", "liability"},    Mapping{"invst", "investment"},
      Mapping{"port", "investment"},     Mapping{"mutual", "investment"},  Mapping{"401(k)", "investment"},
      Mapping{"401(k)/403(b)", "investment"},
  };
  // The key is trimmed and lowered, so " CCard " maps to "credit"; several investment spellings
  // all map to "investment".
  std::string key = lower_text(trim(text));
  for (const auto& m : kTypes)
    if (key == m.qif) return std::string(m.type);
  return std::nullopt;
}
