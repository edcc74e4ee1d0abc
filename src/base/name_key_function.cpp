/*
 * Registers name_key as a one-argument SQL function that reads its argument as UTF-8 text,
 * computes the key with name_key and returns it as a new text value; for a NULL argument it sets
 * no result, which SQLite answers as NULL.
 */
#include "base/name_key_function.h"

#include <new>
#include <string_view>

#include "base/name_key.h"

namespace {

void name_key_of(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int bytes = sqlite3_value_bytes(argv[0]);
  // A null pointer for a value that has bytes is taken as a failed allocation; an empty value goes
  // on as an empty view.
  if (text == nullptr && bytes > 0) return sqlite3_result_error_nomem(ctx);
  try {
    const std::string key = name_key(text == nullptr ? std::string_view() : std::string_view(text, bytes));
    sqlite3_result_text64(ctx, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

std::expected<void, std::string> use_name_key_function(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, "name_key", 1, kFlags, nullptr, name_key_of, nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::unexpected(std::string(sqlite3_errmsg(db)));
  return {};
}
