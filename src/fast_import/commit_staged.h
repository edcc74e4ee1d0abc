// The work of import_commit: commit the staged import that waits in the stage slot. The slot is
// empty during the commit; a failed commit puts the same staged import back, so the user can
// retry or discard it.
#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "base/connection.h"
#include "base/guarded.h"
#include "fast_import/commit_result.h"
#include "fast_import/stage_import.h"
#include "fast_import/stage_slot.h"

// Holds the connection lock for the whole commit and takes the slot's lock only briefly, after it.
// The commit's writes stop at `time_limit`.
std::expected<CommitResult, std::string> commit_staged(Guarded<Connection>& conn, StageSlot& slot, const std::string& today,
                                                       std::chrono::milliseconds time_limit,
                                                       const ImportProgressSink& progress);
