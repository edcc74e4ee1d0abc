// A split entry's lines against its total. A file's lines do not always add up to the total
// (rounding, a line the exporting program left out); the books must hold the total, as the
// bank's statement does, so the difference becomes one more line without a category and a
// warning says so. An entry that gives no total takes the sum of its lines. The page's QIF
// reader does the same, in the same words.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "fast_import/import_warnings.h"
#include "fast_import/staged_row.h"

// `row`'s lines are the last of `splits`; `total_given` tells whether the file gave it a total.
// Sums beyond the amounts held exactly are left as they are: no line could carry them exactly.
void balance_split_lines(StagedRow& row, bool total_given, std::vector<StagedSplit>& splits,
                         std::optional<std::string_view> payee, ImportWarnings& warnings);
