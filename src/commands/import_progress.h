// The window event "import-progress" that staging and committing an import emit to the page.
#pragma once

#include <memory>
#include <string_view>

#include "commands/invoke.h"
#include "fast_import/stage_import.h"

// Emits {frac, stage} to the calling window's page (frac null when not finite); no window, no event.
void emit_import_progress(CallingWindow* window, std::string_view stage, double fraction);
// A progress sink that emits every report to the window.
ImportProgressSink forward_progress(std::shared_ptr<CallingWindow> window);
