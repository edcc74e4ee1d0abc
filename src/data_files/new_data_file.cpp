#include "data_files/new_data_file.h"

#include <fmt/format.h>

#include "base/statement.h"
#include "data_files/final_schema.h"
#include "data_files/open_failure_text.h"

std::expected<void, std::string> make_new_data_file_whole(const Connection& conn) {
  sqlite3* db = conn.get();
  const std::string schema = fmt::format("BEGIN; {}\nCOMMIT;", final_schema_sql());
  if (auto written = run_script(db, schema); !written) {
    const bool full = failed_for_full_disk(db);
    (void)run_script(db, "ROLLBACK");
    if (full) return std::unexpected(std::string(kNoRoomForNewFile));
    return std::unexpected(fmt::format(
        "The new data file could not be made ({}); nothing was made. Choose another place.", written.error()));
  }
  // The open asks for WAL; a file SQLite could not switch stays in its journal mode without a word.
  auto mode = query_text(db, "PRAGMA journal_mode");
  if (!mode || *mode != "wal")
    return std::unexpected(std::string(
        "The new data file could not be made: SQLite cannot keep its write-ahead log in that folder; nothing was "
        "made. Choose another place."));
  return {};
}
