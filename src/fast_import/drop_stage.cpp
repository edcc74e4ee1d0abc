#include "fast_import/drop_stage.h"

#include <system_error>
#include <thread>

#include <pthread.h>

void drop_stage_in_background(std::shared_ptr<StagedImport> staged) {
  if (!staged) return;
  try {
    // Named from inside, so that the name is set before the thread frees anything.
    std::thread dropper([staged = std::move(staged)]() mutable {
      pthread_setname_np(pthread_self(), "drop-stage");
      staged.reset();
    });
    dropper.detach();
  } catch (const std::system_error&) {
    // The lambda, and with it the staged import, was destroyed here on the calling thread.
  }
}
