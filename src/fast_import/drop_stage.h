// Freeing a staged import off the calling thread: millions of rows take long to free, and the
// window thread (or a task that is about to answer) should not wait for it.
#pragma once

#include <memory>

#include "fast_import/staged_import.h"

// Hands the staged import to a detached thread named "drop-stage" that only frees it; when no
// thread can be started it is freed at once on the calling thread.
void drop_stage_in_background(std::shared_ptr<StagedImport> staged);
