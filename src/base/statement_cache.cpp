/*
 * Lends prepared statements out of a short vector. take removes the matching entry while it is in
 * use, and the CachedStatement destructor resets it and hands it back through put_back, which
 * appends it as the most recent entry and finalises the oldest once the count goes past kCapacity.
 * An entry prepared under a different policy is dropped and the statement is prepared again.
 */
#include "base/statement_cache.h"

#include <algorithm>
#include <utility>

#include "base/sql_tokens.h"

namespace {

// Blanks, comments and semicolons after the first statement do not make a second one.
bool holds_another_statement(std::string_view tail) {
  // For example, "; -- done" gives false, while "; SELECT 2" gives true.
  return std::ranges::any_of(sql_tokens(tail), [](const SqlToken& t) {
    return t.kind != TokenKind::space && t.kind != TokenKind::semicolon;
  });
}

}  // namespace

CachedStatement::CachedStatement(StatementCache& cache, std::string key, StatementPolicy policy, Statement stmt)
    : cache_(&cache), key_(std::move(key)), policy_(policy), stmt_(std::move(stmt)) {}

// With cache_ null, the moved-from object's destructor returns nothing to the cache.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)),
      key_(std::move(other.key_)),
      policy_(other.policy_),
      stmt_(std::move(other.stmt_)) {}

CachedStatement::~CachedStatement() {
  // A null statement, from a text of only comments, is never cached.
  if (cache_ == nullptr || !stmt_) return;
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  cache_->put_back({std::move(key_), policy_, std::move(stmt_)});
}

std::expected<CachedStatement, std::string> StatementCache::take(sqlite3* db, std::string_view sql,
                                                                 GuardState& guard) {
  const StatementPolicy policy = guard.policy;
  // "SELECT 1 " and "SELECT 1" share one key, and so one entry.
  std::string key(trim_white_space(sql));
  auto it = std::ranges::find(entries_, key, &Entry::key);
  if (it != entries_.end()) {
    Entry entry = std::move(*it);
    entries_.erase(it);
    // When the policies differ, the entry is finalised as it goes out of scope, because it was
    // authorised under another policy.
    if (entry.policy == policy) return CachedStatement(*this, std::move(key), policy, std::move(entry.stmt));
  }
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  {
    CompilingScope compiling(&guard, key);
    // Compiling from `key` makes `tail` point into key's buffer, so the check on the next line has
    // to come before `key` is moved.
    if (sqlite3_prepare_v2(db, key.data(), static_cast<int>(key.size()), &raw, &tail) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::unexpected(sqlite_error(db));
    }
  }
  Statement stmt(raw);
  if (tail != nullptr && holds_another_statement(std::string_view(tail, key.data() + key.size() - tail)))
    return std::unexpected(std::string("Multiple statements provided"));
  return CachedStatement(*this, std::move(key), policy, std::move(stmt));
}

bool StatementCache::holds(std::string_view sql) const {
  return std::ranges::find(entries_, trim_white_space(sql), &Entry::key) != entries_.end();
}

void StatementCache::put_back(Entry entry) {
  // If one text was taken twice before either copy came back, the second take prepared a fresh
  // statement; when both return, the one that came back later stays.
  std::erase_if(entries_, [&](const Entry& e) { return e.key == entry.key; });
  entries_.push_back(std::move(entry));
  // The front entry is the one returned least recently. With 16 entries, a 17th return finalises
  // that front one.
  if (entries_.size() > kCapacity) entries_.erase(entries_.begin());
}
