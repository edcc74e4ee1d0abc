#include "commands/import_progress.h"

#include <cmath>

#include <nlohmann/json.hpp>

void emit_import_progress(CallingWindow* window, std::string_view stage, double fraction) {
  if (window == nullptr) return;
  // Keys of a plain JSON object are written in name order, which is the payload's order: frac, stage.
  nlohmann::json payload{{"frac", std::isfinite(fraction) ? nlohmann::json(fraction) : nlohmann::json(nullptr)},
                         {"stage", stage}};
  window->emit("import-progress", payload);
}

ImportProgressSink forward_progress(std::shared_ptr<CallingWindow> window) {
  return [window = std::move(window)](std::string_view stage, double fraction) {
    emit_import_progress(window.get(), stage, fraction);
  };
}
