// Prepared statements of one connection, kept for reuse: at most 16, keyed by the statement
// text without leading and trailing white space; when more are returned, the least recently
// used one is finalised. A statement is remembered with the policy it was prepared under, since
// the authorizer judges a statement when it is prepared, not when it runs.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "base/statement.h"
#include "base/statement_policy.h"

class StatementCache;

// A statement taken out of the cache; going out of scope puts it back, reset and with its
// bindings cleared. Holds a null statement for a text that has no statement in it.
class CachedStatement {
 public:
  CachedStatement(StatementCache& cache, std::string key, StatementPolicy policy, Statement stmt);
  CachedStatement(CachedStatement&&) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();
  sqlite3_stmt* get() const { return stmt_.get(); }

 private:
  StatementCache* cache_;
  std::string key_;
  StatementPolicy policy_;
  Statement stmt_;
};

class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Takes the statement for `sql` prepared under the guard's policy out of the cache, or prepares
  // it on `db`, showing the text to the guard's authorizer. A text holding more than one
  // statement fails with "Multiple statements provided"; SQLite's message otherwise.
  std::expected<CachedStatement, std::string> take(sqlite3* db, std::string_view sql, GuardState& guard);

  std::size_t size() const { return entries_.size(); }
  bool holds(std::string_view sql) const;

 private:
  friend class CachedStatement;
  struct Entry {
    std::string key;
    StatementPolicy policy;
    Statement stmt;
  };
  void put_back(Entry entry);
  std::vector<Entry> entries_;  // least recently used first
};
