#include "commands/row_json.h"

#include <charconv>
#include <cmath>
#include <map>

#include "base/statement.h"
#include "base/utf8.h"

namespace {

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The two-character escape of a byte that needs one, where JSON has one; empty for the other
// control characters, which are written \u00XX.
std::string_view short_escape(unsigned char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return {};
  }
}

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needs_escape(c)) continue;
    out.append(text, run, i - run);
    run = i + 1;
    if (auto escape = short_escape(c); !escape.empty()) {
      out += escape;
    } else {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
}

// The bytes of `text` once append_escaped has written it.
std::size_t escaped_size(std::string_view text) {
  std::size_t size = text.size();
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (needs_escape(c)) size += short_escape(c).empty() ? 5 : 1;
  }
  return size;
}

template <class Number>
void append_number(std::string& out, Number value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

// Whether `extra` more bytes keep `out` within `limit`.
bool fits(const std::string& out, std::size_t extra, std::size_t limit) {
  return out.size() <= limit && extra <= limit - out.size();
}

// A JSON string is at least as long as its text and, escaped, at most six times as long: it is
// measured exactly only when it might not fit.
bool append_json_string_within(std::string& out, std::string_view bytes, std::size_t limit) {
  if (!fits(out, bytes.size() + 2, limit)) return false;
  std::string converted;
  if (!is_valid_utf8(bytes)) bytes = converted = lossy_utf8(bytes);
  if (!fits(out, 6 * bytes.size() + 2, limit) && !fits(out, escaped_size(bytes) + 2, limit)) return false;
  out += '"';
  append_escaped(out, bytes);
  out += '"';
  return true;
}

bool append_value(std::string& out, sqlite3_stmt* stmt, int column, std::size_t limit) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: append_number(out, sqlite3_column_int64(stmt, column)); return true;
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(stmt, column);
      if (std::isfinite(v))
        append_number(out, v);
      else
        out += "null";
      return true;
    }
    case SQLITE_TEXT: return append_json_string_within(out, column_text_view(stmt, column), limit);
    default: out += "null"; return true;  // NULL, and BLOB, which JSON cannot carry
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  append_json_string_within(out, bytes, std::string::npos);
}

RowObjectWriter::RowObjectWriter(sqlite3_stmt* stmt, std::size_t limit) {
  // The names stay SQLite's until each is measured: a page's names may be many megabytes each.
  std::map<std::string_view, int> last_column_of;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    last_column_of[name ? name : ""] = i;
  }
  std::size_t row_size = 2 + (last_column_of.empty() ? 0 : last_column_of.size() - 1);  // braces and commas
  for (const auto& [name, column] : last_column_of) {
    std::string key;
    if (row_size > limit || !append_json_string_within(key, name, limit - row_size)) {
      members_.clear();
      fits_ = false;
      return;
    }
    key += ':';
    row_size += key.size();
    members_.push_back({std::move(key), column});
  }
  fits_ = row_size <= limit;
}

bool RowObjectWriter::append_row(sqlite3_stmt* stmt, std::string& out, std::size_t limit) const {
  const std::size_t start = out.size();
  out += '{';
  bool first = true;
  for (const auto& m : members_) {
    if (!first) out += ',';
    first = false;
    if (!::fits(out, m.key.size(), limit)) {
      out.resize(start);
      return false;
    }
    out += m.key;
    if (!append_value(out, stmt, m.column, limit)) {
      out.resize(start);
      return false;
    }
  }
  out += '}';
  if (out.size() <= limit) return true;
  out.resize(start);
  return false;
}
