#include "commands/row_json.h"

#include <charconv>
#include <cmath>
#include <map>

#include "base/statement.h"
#include "base/utf8.h"

namespace {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
}

template <class Number>
void append_number(std::string& out, Number value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_value(std::string& out, sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: append_number(out, sqlite3_column_int64(stmt, column)); return;
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(stmt, column);
      if (std::isfinite(v))
        append_number(out, v);
      else
        out += "null";
      return;
    }
    case SQLITE_TEXT: append_json_string(out, column_text_view(stmt, column)); return;
    default: out += "null";  // NULL, and BLOB, which JSON cannot carry
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  out += '"';
  if (is_valid_utf8(bytes))
    append_escaped(out, bytes);
  else
    append_escaped(out, lossy_utf8(bytes));
  out += '"';
}

RowObjectWriter::RowObjectWriter(sqlite3_stmt* stmt) {
  std::map<std::string, int> last_column_of;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    last_column_of[name ? name : ""] = i;
  }
  for (const auto& [name, column] : last_column_of) {
    std::string key;
    append_json_string(key, name);
    key += ':';
    members_.push_back({std::move(key), column});
  }
}

void RowObjectWriter::append_row(sqlite3_stmt* stmt, std::string& out) const {
  out += '{';
  bool first = true;
  for (const auto& m : members_) {
    if (!first) out += ',';
    first = false;
    out += m.key;
    append_value(out, stmt, m.column);
  }
  out += '}';
}
