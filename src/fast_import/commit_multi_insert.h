// Multi-row INSERT statements of the commit: one statement carries 128 rows, prepared once and
// run whenever its buffer is full; the rest goes through one shorter statement at the end.
// Text parameters are bound without copying: the texts must outlive the flush that sends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "base/statement.h"

class MultiInsert {
 public:
  static constexpr std::size_t kRowsPerStatement = 128;

  // "{prefix} VALUES {group},{group},…" with 128 groups of `params_per_row` parameters each.
  static std::expected<MultiInsert, std::string> create(sqlite3* db, std::string prefix, std::string row_group,
                                                        std::size_t params_per_row);

  // Texts of at most this many bytes can be queued as copies.
  static constexpr std::size_t kCopiedTextBytes = 16;

  void null();
  void integer(std::int64_t value);
  void text(std::string_view value);
  // Queues a copy of a short text (a date, a fingerprint), so the caller's buffer may go.
  void copied_text(std::string_view value);
  void optional_integer(const std::optional<std::int64_t>& value);
  void optional_text(std::optional<std::string_view> value);
  // Temporaries would be gone before the flush that sends them.
  void text(std::string&&) = delete;
  // Ends the row just queued; a full buffer is bound and run.
  SqlDone end_row();
  // Runs the rows still queued through a statement of their own size.
  SqlDone flush();

 private:
  struct Param {
    enum class Kind : std::uint8_t { null, integer, text, copied_text } kind;
    std::int64_t integer;  // also the length of a copied text
    std::string_view text;
    char copy[kCopiedTextBytes];
  };
  MultiInsert(sqlite3* db, std::string prefix, std::string row_group, std::size_t params_per_row, Statement full);
  std::string statement_text(std::size_t rows) const;
  SqlDone run(sqlite3_stmt* stmt);

  sqlite3* db_;
  std::string prefix_;
  std::string row_group_;
  std::size_t params_per_row_;
  Statement full_;
  std::vector<Param> params_;
};
