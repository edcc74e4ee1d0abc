// The longest QIF line the readers keep. A real payee, memo or category is a few dozen
// characters; a line of hundreds of megabytes is a broken file, and kept whole it would become a
// payee of that size, a preview page that takes seconds and a commit that fails. Such a line is
// cut and the cut told in a warning. The page's QIF reader cuts at the same length, in the same
// words.
#pragma once

#include <cstddef>
#include <string_view>

#include "fast_import/import_warnings.h"

inline constexpr std::size_t kQifLineCharacters = 10'000;

// The line's first kQifLineCharacters characters, with a warning when that cut anything.
std::string_view cut_long_line(std::string_view line, ImportWarnings& warnings);
