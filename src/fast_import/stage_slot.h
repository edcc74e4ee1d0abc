// The slot that holds at most one staged QIF import between staging and commit or discard.
// Taken alone, or while the connection lock is held; never the other way round.
#pragma once

#include <memory>

#include "base/guarded.h"

struct StagedImport;

struct StageSlot {
  Guarded<std::shared_ptr<StagedImport>> staged;
};

// The text of preview, inclusion and commit when nothing is staged.
inline constexpr const char* kNothingStaged = "Nothing is staged for import.";
