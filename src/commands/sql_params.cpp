/*
 * Binds each JSON element by its type. Strings are bound without a copy, and other values are
 * bound as numbers, NULL or their JSON text.
 */
#include "commands/sql_params.h"

#include <cstdint>
#include <fmt/format.h>
#include <limits>

namespace {

int bind_one(sqlite3_stmt* stmt, int index, const nlohmann::json& value) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::null: return sqlite3_bind_null(stmt, index);
    // A boolean is stored as the integer 1 or 0.
    case json::value_t::boolean: return sqlite3_bind_int64(stmt, index, value.get<bool>() ? 1 : 0);
    case json::value_t::number_integer: return sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // Unsigned values above the int64 range are bound as a double: 2^64 - 1 becomes about
      // 1.8e19, so its low digits are lost.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
      return sqlite3_bind_double(stmt, index, static_cast<double>(u));
    }
    case json::value_t::number_float: return sqlite3_bind_double(stmt, index, value.get<double>());
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // SQLITE_STATIC: SQLite reads the caller's string in place, which is why `params` must
      // outlive the run.
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    default: {
      // Arrays and objects are bound as compact JSON text, with invalid UTF-8 replaced rather than
      // thrown on. The text is local, so SQLITE_TRANSIENT makes SQLite copy it.
      const auto text = value.dump(-1, ' ', false, json::error_handler_t::replace);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

}  // namespace

std::expected<void, std::string> bind_params(sqlite3* db, sqlite3_stmt* stmt, const nlohmann::json& params) {
  const int needed = sqlite3_bind_parameter_count(stmt);
  int index = 0;
  for (const auto& value : params) {
    ++index;
    // A surplus element stops the loop with `index` at needed + 1, so the count check below fails
    // without binding it.
    if (index > needed) break;
    if (bind_one(stmt, index, value) != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  // Too few elements leave `index` below `needed`. For example, two values for three placeholders
  // gives "Got 2, needed 3".
  if (index != needed)
    return std::unexpected(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", index, needed));
  return {};
}
