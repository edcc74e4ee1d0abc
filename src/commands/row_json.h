// The JSON text of db_query's answer, written straight from SQLite's column values rather than
// through a JSON document: large register pages are answered often, and the text is all the
// page receives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

// Appends the bytes as a JSON string; sequences that are not valid UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view bytes);

// Writes result rows as JSON objects whose members are the columns by name, in ascending byte
// order of the names; of two columns with one name the later one wins.
class RowObjectWriter {
 public:
  // The names are measured as values are, before any is copied: when one row's names alone would
  // be longer than `limit` bytes, nothing is built and fits() is false.
  RowObjectWriter(sqlite3_stmt* stmt, std::size_t limit);
  bool fits() const { return fits_; }
  // Appends the statement's current row unless `out` would then be longer than `limit` bytes:
  // false then, and `out` as it was. A text is measured before it is copied, so that no value
  // much past the limit is ever written out.
  bool append_row(sqlite3_stmt* stmt, std::string& out, std::size_t limit) const;

 private:
  struct Member {
    std::string key;  // the name as JSON text, followed by ":"
    int column;
  };
  std::vector<Member> members_;
  bool fits_ = true;
};
