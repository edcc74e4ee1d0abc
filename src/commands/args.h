// Decoding of command arguments from the argument object, with the shell's argument-error
// text "invalid args `{key}` for command `{command}`: {reason}".
#pragma once

#include <cstdint>
#include <expected>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/invoke.h"

namespace args_detail {

std::string type_name(const nlohmann::json& v);
// The reason a value of the wrong type is refused: "invalid type: {type_name}, expected {expected}".
std::unexpected<std::string> invalid_type(const nlohmann::json& v, std::string_view expected);

template <class T>
std::expected<T, std::string> convert(const nlohmann::json& v);

template <> std::expected<std::string, std::string> convert<std::string>(const nlohmann::json&);
template <> std::expected<bool, std::string> convert<bool>(const nlohmann::json&);
template <> std::expected<std::int64_t, std::string> convert<std::int64_t>(const nlohmann::json&);
template <> std::expected<std::uint64_t, std::string> convert<std::uint64_t>(const nlohmann::json&);
template <> std::expected<nlohmann::json, std::string> convert<nlohmann::json>(const nlohmann::json&);
template <>
std::expected<std::vector<std::string>, std::string> convert<std::vector<std::string>>(const nlohmann::json&);
template <>
std::expected<std::vector<std::int64_t>, std::string> convert<std::vector<std::int64_t>>(const nlohmann::json&);
// An object whose every member is a text, as name-value pairs.
template <>
std::expected<std::vector<std::pair<std::string, std::string>>, std::string>
convert<std::vector<std::pair<std::string, std::string>>>(const nlohmann::json&);

}  // namespace args_detail

std::string argument_error(std::string_view key, std::string_view command, std::string_view reason);

// A required argument: a missing key or a member of the wrong type is an argument error.
template <class T>
std::expected<T, std::string> required_arg(const InvokeMessage& msg, std::string_view key) {
  auto it = msg.args.is_object() ? msg.args.find(key) : msg.args.end();
  if (it == msg.args.end())
    return std::unexpected(argument_error(key, msg.command, fmt::format("missing field `{}`", key)));
  auto value = args_detail::convert<T>(*it);
  if (!value) return std::unexpected(argument_error(key, msg.command, value.error()));
  return value;
}

// A required argument that must be a date, "YYYY-MM-DD" naming a real day (base/date_text.h); any
// other text is refused with "Invalid date: {text}".
std::expected<std::string, std::string> date_arg(const InvokeMessage& msg, std::string_view key);

// An optional argument: a missing key or null is absent; any other wrong type is an argument error.
template <class T>
std::expected<std::optional<T>, std::string> optional_arg(const InvokeMessage& msg, std::string_view key) {
  auto it = msg.args.is_object() ? msg.args.find(key) : msg.args.end();
  if (it == msg.args.end() || it->is_null()) return std::optional<T>{};
  auto value = args_detail::convert<T>(*it);
  if (!value) return std::unexpected(argument_error(key, msg.command, value.error()));
  return std::optional<T>(std::move(*value));
}
