/*
 * Prepares the database the native benchmark writes to. Its path comes from SORVIK_DB or from a
 * temporary file named after the process id. clear_bench_database deletes an earlier file only
 * after is_bench_database recognises it. open_bench_database then creates the schema and the
 * benchmark application id in one transaction. A file whose user_version is already non-zero is
 * used as it stands. The last two functions read back the integrity check and the journal mode as
 * text.
 */
#include "native_bench/bench_database.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <cstdint>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/env.h"
#include "base/statement.h"
#include "data_files/final_schema.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr std::int64_t kDefaultPageSize = 4096;
constexpr std::size_t kHeaderBytes = 100;

// SORVIK_PAGE_SIZE: none when unset; 4096 for a value that is no signed 64-bit decimal.
std::optional<std::int64_t> page_size_setting() {
  auto text = env_text("SORVIK_PAGE_SIZE");
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  // One sign at most: from_chars would read the "-" of "+-5" as a second one.
  if (digits.starts_with('+') && !digits.substr(1).starts_with('-')) digits.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An empty value, an out-of-range number or trailing text falls back to 4096; for example "4k"
  // stops at the k and gives 4096.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return kDefaultPageSize;
  return value;
}

std::expected<std::string, std::string> first_row_text(sqlite3* db, std::string_view sql) {
  auto text = query_text(db, sql);
  if (!text) return std::unexpected(text.error());
  // A statement that gives no row is an error naming the SQL.
  if (!*text) return std::unexpected(fmt::format("{} gave no row", sql));
  return **text;
}

// The application id in the file's own SQLite header (big-endian at byte 68); 0 when unreadable.
std::uint32_t header_application_id(const fs::path& path) {
  std::array<unsigned char, kHeaderBytes> header{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return 0;
  // A file shorter than the header or without SQLite's 16-byte magic, terminating zero included,
  // gives 0.
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return 0;
  // Bytes 68 to 71, most significant first; for example 00 00 01 02 gives 258.
  return static_cast<std::uint32_t>(header[68]) << 24 | static_cast<std::uint32_t>(header[69]) << 16 |
         static_cast<std::uint32_t>(header[70]) << 8 | header[71];
}

}  // namespace

fs::path bench_database_path() {
  if (const char* db = std::getenv("SORVIK_DB")) return fs::path(db);
  return fs::temp_directory_path() / fmt::format("sorvik-native-bench-{}.sqlite3", ::getpid());
}

bool is_bench_database(const fs::path& path) {
  std::error_code ec;
  // An empty file counts, since that is what a run killed before the schema commit leaves behind.
  if (fs::file_size(path, ec) == 0 && !ec) return true;
  if (header_application_id(path) == kBenchApplicationId) return true;
  // The header may still wait in the write-ahead log of a run that was killed.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteHandle db(raw);
  // A file that cannot be opened is never claimed.
  if (rc != SQLITE_OK) return false;
  auto id = query_int(raw, "PRAGMA application_id");
  if (!id) return false;
  if (*id == kBenchApplicationId) return true;
  auto objects = query_int(raw, "SELECT COUNT(*) FROM sqlite_master");
  // A database with no schema objects has nothing to lose, so it counts too.
  return objects && *objects == 0;
}

std::expected<void, std::string> clear_bench_database(const fs::path& path) {
  std::error_code ec;
  // A missing file needs no clearing; SORVIK_BENCH_KEEP=1 keeps an existing one for reuse.
  if (!fs::exists(path, ec) || env_text("SORVIK_BENCH_KEEP") == "1") return {};
  // SORVIK_DB is also the program's own data-file override: it may name the user's books.
  if (!is_bench_database(path))
    return std::unexpected(fmt::format(
        "{} is not a benchmark database; refusing to delete it (SORVIK_BENCH_KEEP=1 reuses it)", path.string()));
  fs::remove(path, ec);
  // The side files of either journal mode go too; removal errors are ignored.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix, ec);
  return {};
}

std::expected<SqliteHandle, std::string> open_bench_database(const fs::path& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
  SqliteHandle db(raw);
  // Without a handle, only the result code's text is available.
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  if (auto done = run_script(raw, "PRAGMA foreign_keys=ON; PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL;"); !done)
    return std::unexpected(done.error());
  auto version = query_int(raw, "PRAGMA user_version");
  if (!version) return std::unexpected(version.error());
  // A non-zero user_version means set-up already ran, so the page size and the schema are left
  // untouched.
  if (*version != 0) return db;
  // page_size takes effect on an existing file only through VACUUM, and not in WAL mode, so the
  // journal mode is switched to DELETE and back.
  if (auto size = page_size_setting()) {
    auto sql = fmt::format("PRAGMA journal_mode = DELETE; PRAGMA page_size = {}; VACUUM; PRAGMA journal_mode = WAL;",
                           *size);
    if (auto done = run_script(raw, sql); !done) return std::unexpected(done.error());
  }
  // One transaction, so that a killed run leaves either an empty file or a marked one.
  auto schema = fmt::format("BEGIN; {}\nPRAGMA application_id = {}; COMMIT;", final_schema_sql(), kBenchApplicationId);
  if (auto done = run_script(raw, schema); !done) return std::unexpected(done.error());
  return db;
}

// Returns the first row only, which is "ok" for a sound file.
std::expected<std::string, std::string> bench_quick_check(sqlite3* db) { return first_row_text(db, "PRAGMA quick_check"); }

std::expected<std::string, std::string> bench_journal_mode(sqlite3* db) {
  return first_row_text(db, "PRAGMA journal_mode");
}
