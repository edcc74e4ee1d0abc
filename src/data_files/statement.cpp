/*
 * Thin wrappers over the SQLite C API: statements owned through a unique_ptr, and column reads as
 * text.
 */
#include "data_files/statement.h"

std::expected<Statement, std::string> prepare_statement(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  return Statement(raw);
}

std::string column_text(sqlite3_stmt* stmt, int column) { return std::string(column_text_view(stmt, column)); }

std::string_view column_text_view(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  // A NULL column gives an empty view.
  if (text == nullptr) return {};
  // Length comes from column_bytes after column_text, so embedded zero bytes are kept.
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}
