#include "base/bounded_printf.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// The walk reads the format as SQLite's printf does: after each '%' its flags, a width (digits, or
// '*' taking the next argument), a '.' and a precision (the same), an 'l' or 'll', then the
// conversion. Numbers are read without SQLite's wrap-around, so a width it would wrap to a small
// one counts whole: the bound only ever errs high.
class FormatWalk {
 public:
  FormatWalk(const unsigned char* format, int argc, sqlite3_value** args) : z_(format), argc_(argc), args_(args) {}

  // Whether the format's literal text, widths and precisions and the length of every text or blob
  // a string conversion copies together stay within `limit`: these drive the time SQLite spends.
  bool within(std::int64_t limit) {
    std::int64_t total = 0;
    while (*z_ != 0 && total <= limit) {
      if (*z_++ != '%') {
        ++total;
        continue;
      }
      if (*z_ == 0) return total + 1 <= limit;  // a '%' at the end is written as it is
      while (*z_ != 0 && strchr("-+ #!0,", *z_) != nullptr) ++z_;
      total += number();
      if (*z_ == '.') {
        ++z_;
        total += number();
      }
      for (int l = 0; l < 2 && *z_ == 'l'; ++l) ++z_;
      const unsigned char conversion = *z_;
      // SQLite stops at a conversion it does not know, or that only its own internals may use.
      if (conversion == 0 || strchr("dsgzqQwcouxXfeEGin%pr", conversion) == nullptr) break;
      ++z_;
      if (conversion == '%' || conversion == 'n') continue;  // these take no argument
      sqlite3_value* arg = next_arg();
      const int type = arg == nullptr ? SQLITE_NULL : sqlite3_value_type(arg);
      if (strchr("szqQw", conversion) != nullptr && (type == SQLITE_TEXT || type == SQLITE_BLOB))
        total += sqlite3_value_bytes(arg);
    }
    return total <= limit;
  }

 private:
  static constexpr std::int64_t kHuge = std::int64_t{1} << 40;

  sqlite3_value* next_arg() { return next_ < argc_ ? args_[next_++] : nullptr; }

  // A width or precision: its digits, or '*' and the next argument's size, a missing one as 0.
  std::int64_t number() {
    if (*z_ == '*') {
      ++z_;
      sqlite3_value* arg = next_arg();
      if (arg == nullptr) return 0;
      const std::int64_t n = sqlite3_value_int64(arg);
      return n < -kHuge || n > kHuge ? kHuge : std::abs(n);
    }
    std::int64_t n = 0;
    for (; *z_ >= '0' && *z_ <= '9'; ++z_) n = std::min(n * 10 + (*z_ - '0'), kHuge);
    return n;
  }

  const unsigned char* z_;
  int argc_;
  sqlite3_value** args_;
  int next_ = 0;
};

// SQLite's own printf on an in-memory connection of its own, one prepared statement per number of
// arguments, so that the page's many small calls stay cheap. Used only inside a call on the
// connection it is registered on, so never by two threads at once: it needs no mutex of its own.
class OwnPrintf {
 public:
  OwnPrintf() {
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  ~OwnPrintf() {
    for (sqlite3_stmt* stmt : by_count_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  OwnPrintf(const OwnPrintf&) = delete;
  OwnPrintf& operator=(const OwnPrintf&) = delete;

  void answer(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_stmt* stmt = statement(argc);
    if (stmt == nullptr) return fail(ctx, sqlite3_errcode(db_));
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
    int rc = SQLITE_OK;
    for (int i = 0; i < argc && rc == SQLITE_OK; ++i) rc = sqlite3_bind_value(stmt, i + 1, argv[i]);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    if (rc != SQLITE_ROW) fail(ctx, rc);
    sqlite3_reset(stmt);
  }

 private:
  sqlite3_stmt* statement(int argc) {
    if (by_count_.size() <= static_cast<std::size_t>(argc)) by_count_.resize(argc + 1, nullptr);
    sqlite3_stmt*& stmt = by_count_[argc];
    if (stmt == nullptr) {
      std::string sql = "SELECT printf(";
      for (int i = 1; i <= argc; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
      sql += ")";
      sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    }
    return stmt;
  }

  void fail(sqlite3_context* ctx, int rc) {
    if (rc == SQLITE_TOOBIG) return sqlite3_result_error_toobig(ctx);
    if (rc == SQLITE_NOMEM || db_ == nullptr) return sqlite3_result_error_nomem(ctx);
    sqlite3_result_error(ctx, sqlite3_errmsg(db_), -1);
    sqlite3_result_error_code(ctx, rc);
  }

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> by_count_;
};

// Read as SQLite reads it: a NULL format (or none) answers NULL.
void bounded_printf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const unsigned char* format = argc > 0 ? sqlite3_value_text(argv[0]) : nullptr;
  if (format == nullptr) return;
  const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
  if (!FormatWalk(format, argc - 1, argv + 1).within(limit)) return sqlite3_result_error_toobig(ctx);
  try {
    static_cast<OwnPrintf*>(sqlite3_user_data(ctx))->answer(ctx, argc, argv);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

std::expected<void, std::string> use_bounded_printf(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const char* name : {"printf", "format"}) {
    // SQLite frees the function's connection when the function goes, or when registering fails.
    if (sqlite3_create_function_v2(db, name, -1, kFlags, new OwnPrintf, bounded_printf, nullptr, nullptr,
                                   [](void* own) { delete static_cast<OwnPrintf*>(own); }) != SQLITE_OK)
      return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  return {};
}
