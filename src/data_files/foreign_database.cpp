#include "data_files/foreign_database.h"

#include <stdlib.h>

#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/connection.h"
#include "base/quoted_text.h"
#include "base/sqlite_uri.h"
#include "base/statement.h"

namespace fs = std::filesystem;

namespace {

enum class Schema { none, data_file, other };

std::string data_file_tables_query() {
  return fmt::format("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('{}')",
                     fmt::join(kDataFileTables, "', '"));
}

std::optional<Schema> read_schema(const std::string& uri) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return std::nullopt;
  static const std::string tables_query = data_file_tables_query();
  auto objects = query_int(db.get(), "SELECT count(*) FROM sqlite_schema");
  auto tables = query_int(db.get(), tables_query);
  if (!objects || !tables) return std::nullopt;
  if (*objects == 0) return Schema::none;
  return *tables == static_cast<std::int64_t>(kDataFileTables.size()) ? Schema::data_file : Schema::other;
}

// A database whose main file holds no schema yet may keep its first transactions in its WAL: a
// data file whose program was killed, or another program's that is still running. SQLite reads a
// WAL only through an index it makes beside it, so a private copy of the two is read instead.
std::optional<Schema> read_schema_with_wal(const fs::path& path) {
  std::error_code ec;
  const fs::path wal = path.native() + "-wal";
  const auto wal_size = fs::file_size(wal, ec);
  if (ec || wal_size == 0) return Schema::none;
  std::string folder = (fs::temp_directory_path(ec) / "bramloft-peek-XXXXXX").native();
  if (ec || ::mkdtemp(folder.data()) == nullptr) return std::nullopt;
  const fs::path copy = fs::path(folder) / "db";
  // The WAL first: pages a checkpoint moves meanwhile are then in the main file's copy.
  std::optional<Schema> schema;
  if (fs::copy_file(wal, copy.native() + "-wal", ec) && fs::copy_file(path, copy, ec))
    schema = read_schema(sqlite_file_uri(copy));
  fs::remove_all(folder, ec);
  return schema;
}

}  // namespace

bool is_other_programs_database(const fs::path& path) {
  std::error_code ec;
  // Reading a FIFO or a device would wait or take what it gives; neither is a database.
  if (!fs::is_regular_file(path, ec)) return false;
  // "immutable": the main file alone, without a lock, and nothing made beside it.
  auto schema = read_schema(sqlite_file_uri(path, "immutable=1"));
  if (schema == Schema::none) schema = read_schema_with_wal(path);
  return schema == Schema::other;
}

std::string other_programs_database_text(const fs::path& path) {
  return fmt::format(
      "{} is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a "
      "new one.",
      escape_controls(path.filename().native()));
}
