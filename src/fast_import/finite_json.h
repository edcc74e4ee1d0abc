// Values of an answer that JSON cannot carry as they are: a measure that is NaN or infinite goes
// as null, and so does an absent value.
#pragma once

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

inline nlohmann::ordered_json finite_or_null(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

template <class T>
nlohmann::ordered_json optional_json(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}
