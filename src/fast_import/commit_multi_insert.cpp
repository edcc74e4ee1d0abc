/*
 * Implements MultiInsert as a queue of typed parameters. Each typed call appends one Param,
 * end_row sends the queue through the prepared 128-row statement once it holds that many rows, and
 * flush sends whatever is left through a statement of its own size. Parameters are bound by
 * position in queue order, so each row must push exactly params_per_row values in the column order
 * of the row group. Text is bound with SQLITE_STATIC, pointing either at the caller's buffer or at
 * the Param's own copy.
 */
#include "fast_import/commit_multi_insert.h"

#include <utility>

MultiInsert::MultiInsert(sqlite3* db, std::string prefix, std::string row_group, std::size_t params_per_row,
                         Statement full)
    : db_(db),
      prefix_(std::move(prefix)),
      row_group_(std::move(row_group)),
      params_per_row_(params_per_row),
      full_(std::move(full)) {
  // One full statement's worth is reserved up front, because end_row empties the queue at exactly
  // that size.
  params_.reserve(kRowsPerStatement * params_per_row_);
}

std::expected<MultiInsert, std::string> MultiInsert::create(sqlite3* db, std::string prefix, std::string row_group,
                                                            std::size_t params_per_row) {
  // The object is built first with no statement because statement_text reads prefix_ and
  // row_group_; the 128-row statement is then prepared from that text and moved in.
  MultiInsert insert(db, std::move(prefix), std::move(row_group), params_per_row, nullptr);
  auto full = prepare_statement(db, insert.statement_text(kRowsPerStatement));
  if (!full) return std::unexpected(full.error());
  insert.full_ = std::move(*full);
  return insert;
}

// Example: prefix "INSERT INTO t (a, b)", group "(?,?)" and 3 rows give "INSERT INTO t (a, b)
// VALUES (?,?),(?,?),(?,?)".
std::string MultiInsert::statement_text(std::size_t rows) const {
  std::string sql = prefix_ + " VALUES ";
  sql.reserve(sql.size() + rows * (row_group_.size() + 1));
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) sql.push_back(',');
    sql += row_group_;
  }
  return sql;
}

void MultiInsert::null() { params_.push_back({Param::Kind::null, 0, {}, {}}); }

void MultiInsert::integer(std::int64_t value) { params_.push_back({Param::Kind::integer, value, {}, {}}); }

void MultiInsert::text(std::string_view value) { params_.push_back({Param::Kind::text, 0, value, {}}); }

void MultiInsert::copied_text(std::string_view value) {
  // The full length goes in the integer field and the bytes go into the Param's own array, so the
  // caller's buffer is no longer needed.
  Param& param = params_.emplace_back(Param{Param::Kind::copied_text, static_cast<std::int64_t>(value.size()), {}, {}});
  value.copy(param.copy, kCopiedTextBytes);
}

void MultiInsert::optional_integer(const std::optional<std::int64_t>& value) {
  if (value)
    integer(*value);
  else
    null();
}

void MultiInsert::optional_text(std::optional<std::string_view> value) {
  if (value)
    text(*value);
  else
    null();
}

SqlDone MultiInsert::end_row() {
  // With 5 parameters per row, this is a no-op until the 640th parameter is queued, which
  // completes row 128.
  if (params_.size() < kRowsPerStatement * params_per_row_) return {};
  return run(full_.get());
}

SqlDone MultiInsert::flush() {
  if (params_.empty()) return {};
  // Example: 300 queued rows leave two full runs of 128 rows, then 44 rows here. The 44-row
  // statement is prepared for this call only.
  auto rest = prepare_statement(db_, statement_text(params_.size() / params_per_row_));
  if (!rest) return std::unexpected(rest.error());
  return run(rest->get());
}

SqlDone MultiInsert::run(sqlite3_stmt* stmt) {
  int index = 1;
  // Placeholders are numbered from 1 in the order the parameters were queued.
  for (const Param& p : params_) {
    switch (p.kind) {
      case Param::Kind::null:
        sqlite3_bind_null(stmt, index);
        break;
      case Param::Kind::integer:
        sqlite3_bind_int64(stmt, index, p.integer);
        break;
      case Param::Kind::text:
        // An empty view may carry no pointer, which SQLite would bind as NULL.
        sqlite3_bind_text(stmt, index, p.text.empty() ? "" : p.text.data(), static_cast<int>(p.text.size()),
                          SQLITE_STATIC);
        break;
      case Param::Kind::copied_text:
        sqlite3_bind_text(stmt, index, p.copy, static_cast<int>(p.integer), SQLITE_STATIC);
        break;
    }
    ++index;
  }
  params_.clear();
  return step_to_end(db_, stmt);
}
