// An amount that a file gives for an entry: read as the page reads it, and told in a warning
// naming the entry when it cannot be read, when its commas group no thousands or when it has more
// than two decimals (it stands as read and rounded). The page's readers warn in the same words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fast_import/import_warnings.h"
#include "fast_import/packed_date.h"

// The text as a warning quotes it: its first 40 characters, and "…" when there are more.
std::string quoted_text(std::string_view text);
// "-0.50": minor units of a currency with `digits` minor digits as the page writes an amount in an
// entry field.
std::string plain_amount(std::int64_t minor, int digits = 2);
// "2024-01-05 (Acme)": the entry as a warning names it.
std::string entry_name(PackedDate date, std::optional<std::string_view> payee);

// Hundredths of the text; an absent or blank text is 0 without a warning, an unreadable one none.
std::optional<std::int64_t> import_amount(std::optional<std::string_view> text, PackedDate date,
                                          std::optional<std::string_view> payee, ImportWarnings& warnings);
