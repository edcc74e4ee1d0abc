// A measure in an answer: JSON has no NaN or infinity, so such a value goes as null.
#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

inline nlohmann::ordered_json finite_or_null(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}
