/*
 * Opens the in-memory shard databases of an import and attaches them to the main connection. The
 * shard count comes from the override, then SORVIK_IMPORT_SHARDS, then the processor count capped
 * at kMaxShards, and is always cut to the attachments the connection has left. Each shard is
 * created by its own connection from the CREATE TABLE texts of the main schema, then attached by
 * the main connection through the same memdb URI. close_shards undoes both steps.
 */
#include "fast_import/commit_shards.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/import_env.h"

namespace {

// Caps only the processor-count default; an override or environment count is taken as given and is
// limited only by the attachments left.
constexpr unsigned kMaxShards = 8;
// SQLITE_OPEN_URI makes SQLite parse the "file:...?vfs=memdb" name as a URI, so the memdb VFS is
// chosen.
constexpr int kShardOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr const char* kTableSql = "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?";

// With 12 processors and no override this gives 8. A hardware_concurrency of 0 gives 0, and then
// no shards.
std::size_t wanted_shards(std::optional<std::size_t> override_count) {
  if (override_count) return *override_count;
  if (auto env = env_number("SORVIK_IMPORT_SHARDS")) return static_cast<std::size_t>(*env);
  return std::min(std::thread::hardware_concurrency(), kMaxShards);
}

// Databases the connection may still attach: SQLite's limit less those already attached.
std::expected<std::size_t, std::string> attach_room(sqlite3* db) {
  auto attached = query_int(db, "SELECT COUNT(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')");
  if (!attached) return std::unexpected(attached.error());
  // A limit of -1 only reads the current value. For example, a limit of 10 with 2 aliases attached
  // leaves room for 8.
  auto limit = static_cast<std::int64_t>(sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1));
  return static_cast<std::size_t>(std::max<std::int64_t>(0, limit - *attached));
}

std::expected<std::string, std::string> table_sql(sqlite3* db, const char* table) {
  auto stmt = prepare_statement(db, kTableSql);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, table, -1, SQLITE_STATIC);
  if (sqlite3_step(stmt->get()) != SQLITE_ROW) return std::unexpected(fmt::format("no table {}", table));
  return column_text(stmt->get(), 0);
}

// The process id and the nanoseconds since 1970: a name no other import of this process has.
std::string shard_tag() {
  auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return fmt::format("{}-{}", ::getpid(), nanos);
}

std::expected<std::string, std::string> tables_sql(sqlite3* db, std::initializer_list<const char*> tables) {
  std::string sql = "PRAGMA journal_mode = OFF;";
  for (const char* table : tables) {
    auto text = table_sql(db, table);
    if (!text) return std::unexpected(text.error());
    sql += fmt::format(" {};", *text);
  }
  return sql;
}

std::expected<ShardDb, std::string> open_shard(sqlite3* db, const std::string& tag, std::string_view i,
                                               const std::string& tables_sql) {
  // The leading "/" in a memdb name makes the database shared by every connection of the process
  // that opens that name. This is how the main connection's ATTACH reaches the database this
  // connection creates.
  ShardDb shard{fmt::format("file:/sorvik-shard-{}-{}?vfs=memdb", tag, i), fmt::format("shard{}", i), nullptr};
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(shard.uri.c_str(), &raw, kShardOpenFlags, nullptr);
  // The handle is adopted before rc is checked, so a handle returned together with an error is
  // still owned and closed.
  shard.conn.reset(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  if (auto made = run_script(raw, tables_sql); !made) return std::unexpected(made.error());
  auto attach = prepare_statement(db, fmt::format("ATTACH ?1 AS {}", shard.alias));
  if (!attach) return std::unexpected(attach.error());
  sqlite3_bind_text(attach->get(), 1, shard.uri.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(attach->get()) != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  // The main connection reads each page of a shard once, when it copies the shard's rows.
  if (auto cached = run_script(db, fmt::format("PRAGMA {}.cache_size = -256", shard.alias)); !cached)
    return std::unexpected(cached.error());
  return shard;
}

}  // namespace

std::expected<std::vector<ShardDb>, std::string> open_shards(sqlite3* db, std::optional<std::size_t> override_count) {
  std::vector<ShardDb> shards;
  auto room = attach_room(db);
  if (!room) return std::unexpected(room.error());
  std::size_t count = std::min(wanted_shards(override_count), *room);
  if (count <= 1) return shards;
  auto sql = tables_sql(db, {"transactions", "splits"});
  if (!sql) return std::unexpected(sql.error());
  // One tag serves every shard of this call, so their URIs differ only in the trailing index.
  std::string tag = shard_tag();
  for (std::size_t i = 0; i < count; ++i) {
    auto shard = open_shard(db, tag, std::to_string(i), *sql);
    if (!shard) {
      // Aliases left attached would make every later import fail to attach its shards.
      close_shards(db, shards);
      return std::unexpected(shard.error());
    }
    shards.push_back(std::move(*shard));
  }
  return shards;
}

// Needs one free attachment. Every failure becomes nullopt and its message is dropped.
std::optional<ShardDb> open_extra_shard(sqlite3* db) {
  auto room = attach_room(db);
  if (!room || *room == 0) return std::nullopt;
  auto sql = tables_sql(db, {"transactions", "splits", "txn_tags"});
  if (!sql) return std::nullopt;
  auto shard = open_shard(db, shard_tag(), "_extra", *sql);
  if (!shard) return std::nullopt;
  return std::move(*shard);
}

// The result of each DETACH is ignored. Clearing the vector destroys each ShardDb and closes its
// connection.
void close_shards(sqlite3* db, std::vector<ShardDb>& shards) {
  for (const ShardDb& shard : shards) run_script(db, "DETACH " + shard.alias);
  shards.clear();
}

void shards_off(const std::string& error) { std::cerr << "shards off: " << error << std::endl; }
