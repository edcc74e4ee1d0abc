// Sections of a QIF file: the lower-cased text that a header line sets, what kind of record
// each section holds, and the account types that QIF type texts stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class QifSectionKind { transactions, account_list, category_list, investment, prices, none };

// The section after a header line (the line without trailing white space).
std::string parse_qif_header(std::string_view previous_section, std::string_view line);
// Whether a header line leaves the section as it was ("!Option:…", "!Clear:…").
bool qif_header_keeps_section(std::string_view line);
QifSectionKind classify_qif_section(std::string_view section);
bool is_cash_account_type(std::string_view section);
// Quicken's memorized-transaction and class lists: exported beside the books and meant to stay
// out, so their records are dropped without a word; those of any other section not read are
// counted in a warning.
bool is_quietly_skipped_section(std::string_view section);
// The account type that a QIF type text stands for, or none.
std::optional<std::string> map_qif_account_type(std::string_view text);
