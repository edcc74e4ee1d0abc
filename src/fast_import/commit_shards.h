// In-memory shard databases of a large import: each is an SQLite memdb database holding empty
// copies of the `transactions` and `splits` tables, attached to the main connection under the
// alias "shard{i}". Shard workers fill them in parallel; the engine then copies their rows into
// the main database. The set-up connection of each shard keeps its database alive until closed.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "base/connection.h"

struct ShardDb {
  std::string uri;    // "file:/sorvik-shard-{pid}-{nanoseconds}-{i}?vfs=memdb"
  std::string alias;  // "shard{i}"
  SqliteHandle conn;
};

// Opens and attaches the shards of one import: `override_count` or SORVIK_IMPORT_SHARDS or the
// processor count (at most 8), capped by the attachments the connection has left. No shards for
// a count of 1 or less. On failure nothing stays attached.
std::expected<std::vector<ShardDb>, std::string> open_shards(sqlite3* db, std::optional<std::size_t> override_count);

// One more in-memory database, "shard_extra", for the rows written after the shards' rows (the
// counterparts of transfers) and the tag links: `transactions`, `splits` and `txn_tags` of the
// main schema. None when the connection has no attachment left or it cannot be made.
std::optional<ShardDb> open_extra_shard(sqlite3* db);

// Detaches every shard (errors ignored) and closes its connection, which frees its database.
void close_shards(sqlite3* db, std::vector<ShardDb>& shards);

// Prints "shards off: {error}" on standard error; the import goes on without shards.
void shards_off(const std::string& error);
