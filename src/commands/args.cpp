/*
 * Turns JSON argument values into typed values; each failure is a reason text that required_arg
 * and optional_arg wrap in the argument-error text. Each convert specialisation checks the JSON
 * type first and describes a refused value through type_name. The sequence and map forms convert
 * member by member and stop at the first member that fails, answering with that member's reason.
 * date_arg adds a calendar check on top of a required text.
 */
#include "commands/args.h"

#include <limits>

#include "base/date_text.h"
#include "base/quoted_text.h"

using nlohmann::json;

namespace args_detail {

// Describes a refused value with its content where it is a scalar, e.g. integer `7`, and a string
// by its JSON text passed through quoted_piece; arrays and objects are named only, never dumped.
std::string type_name(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    case json::value_t::string: return fmt::format("string {}", quoted_piece(v.dump()));
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::unexpected<std::string> invalid_type(const json& v, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", type_name(v), expected));
}

template <>
std::expected<std::string, std::string> convert<std::string>(const json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

template <>
std::expected<bool, std::string> convert<bool>(const json& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

template <>
std::expected<std::int64_t, std::string> convert<std::int64_t>(const json& v) {
  // Unsigned numbers count as integers too: those beyond the signed range must not wrap.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  // An unsigned value above 2^63-1, such as 9223372036854775808, gets an "invalid value" reason
  // rather than being cast to a negative number.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(fmt::format("invalid value: integer `{}`, expected i64", u));
    return static_cast<std::int64_t>(u);
  }
  return invalid_type(v, "i64");
}

template <>
std::expected<std::uint64_t, std::string> convert<std::uint64_t>(const json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  // A negative signed value such as -1 is refused with "invalid value: integer `-1`, expected
  // u64"; zero and above pass.
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < 0) return std::unexpected(fmt::format("invalid value: integer `{}`, expected u64", i));
    return static_cast<std::uint64_t>(i);
  }
  return invalid_type(v, "u64");
}

template <>
std::expected<json, std::string> convert<json>(const json& v) {
  // Any JSON value passes, null included.
  return v;
}

namespace {

template <class T>
std::expected<std::vector<T>, std::string> convert_sequence(const json& v) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  std::vector<T> out;
  out.reserve(v.size());
  // The first element that fails ends the conversion with that element's own reason, which does
  // not say which element it was.
  for (const auto& item : v) {
    auto element = convert<T>(item);
    if (!element) return std::unexpected(element.error());
    out.push_back(std::move(*element));
  }
  return out;
}

}  // namespace

template <>
std::expected<std::vector<std::string>, std::string> convert<std::vector<std::string>>(const json& v) {
  return convert_sequence<std::string>(v);
}

template <>
std::expected<std::vector<std::int64_t>, std::string> convert<std::vector<std::int64_t>>(const json& v) {
  return convert_sequence<std::int64_t>(v);
}

template <>
std::expected<std::vector<std::pair<std::string, std::string>>, std::string>
convert<std::vector<std::pair<std::string, std::string>>>(const json& v) {
  if (!v.is_object()) return invalid_type(v, "a map");
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(v.size());
  // Pairs come out sorted by name, because nlohmann::json keeps object members in a sorted map;
  // the first member that is not a text stops the conversion.
  for (const auto& [name, value] : v.items()) {
    auto text = convert<std::string>(value);
    if (!text) return std::unexpected(text.error());
    out.emplace_back(name, std::move(*text));
  }
  return out;
}

}  // namespace args_detail

std::expected<std::string, std::string> date_arg(const InvokeMessage& msg, std::string_view key) {
  auto text = required_arg<std::string>(msg, key);
  // A missing or non-text argument keeps its argument error; only a text that fails is_date_text
  // gets the date reason, which names no argument.
  if (text && !is_date_text(*text)) return std::unexpected(fmt::format("Invalid date: {}", quoted_piece(*text)));
  return text;
}

// Key `today`, command `import_commit` and reason "missing field `today`" give "invalid args
// `today` for command `import_commit`: missing field `today`".
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}
