// The SQL commands: the page's only way to its data file. Every text the page sends passes the
// statement guard before SQLite sees it and runs under the page's policy of the authorizer (with
// the ATTACH of an issued Quicken snapshot as the one exception, snapshot_attach.h), each of its
// statements together within the page's time limit of one call (statement_limit.h), a migration
// whole within the longer limit of migrations, each step within the page's bounds on what it
// builds (step_limits.h); db_query's answer is bounded (answer_limit.h);
// meta_set and meta_del are the only writers of meta.
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "commands/answer_limit.h"
#include "commands/args.h"
#include "commands/command_bodies.h"
#include "commands/import_being_written.h"
#include "commands/row_json.h"
#include "commands/snapshot_attach.h"
#include "commands/sql_execution.h"
#include "commands/sql_params.h"
#include "commands/statement_limit.h"
#include "commands/step_limits.h"
#include "data_files/path_text.h"
#include "data_files/quick_check.h"
#include "sql_guard/built_on_meta.h"
#include "sql_guard/page_guard.h"
#include "sql_guard/statement_guard.h"

using nlohmann::json;

namespace {

struct Stmt {
  std::string sql;
  json params;
  StatementPolicy policy = StatementPolicy::page;
};

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

CommandResult answer_outcome(const SqlDone& outcome) {
  if (!outcome) return failure(outcome.error());
  return null_answer();
}

std::expected<json, std::string> params_arg(const InvokeMessage& msg) {
  auto params = required_arg<json>(msg, "params");
  if (params && !params->is_array())
    return failure(argument_error("params", msg.command, args_detail::invalid_type(*params, "a sequence").error()));
  return params;
}

// A Stmt is {"sql": …, "params": […]} or the two-element array [sql, params].
std::expected<Stmt, std::string> decode_stmt(const json& v) {
  const json* sql = nullptr;
  const json* params = nullptr;
  if (v.is_object()) {
    auto s = v.find("sql");
    auto p = v.find("params");
    if (s == v.end()) return failure("missing field `sql`");
    if (p == v.end()) return failure("missing field `params`");
    sql = &*s;
    params = &*p;
  } else if (v.is_array()) {
    if (v.size() != 2) return failure(fmt::format("invalid length {}, expected a Stmt of 2 elements", v.size()));
    sql = &v[0];
    params = &v[1];
  } else {
    return args_detail::invalid_type(v, "a Stmt");
  }
  if (!sql->is_string()) return args_detail::invalid_type(*sql, "a string");
  if (!params->is_array()) return args_detail::invalid_type(*params, "a sequence");
  return Stmt{sql->get<std::string>(), *params};
}

std::expected<std::vector<Stmt>, std::string> stmts_arg(const InvokeMessage& msg) {
  auto stmts = required_arg<json>(msg, "stmts");
  if (!stmts) return failure(stmts.error());
  if (!stmts->is_array())
    return failure(argument_error("stmts", msg.command, args_detail::invalid_type(*stmts, "a sequence").error()));
  std::vector<Stmt> out;
  out.reserve(stmts->size());
  for (const auto& v : *stmts) {
    auto stmt = decode_stmt(v);
    if (!stmt) return failure(argument_error("stmts", msg.command, stmt.error()));
    out.push_back(std::move(*stmt));
  }
  return out;
}

// The rows as db_query answers them, refused in words once the answer would grow past `limit`
// bytes (its closing bracket counted).
std::expected<std::string, std::string> query_rows(Connection& conn, std::string_view sql, const json& params,
                                                   std::size_t limit) {
  auto stmt = conn.cache.take(conn.get(), sql, *conn.guard);
  if (!stmt) return failure(stmt.error());
  RowObjectWriter writer(stmt->get(), limit - 1);
  if (!writer.fits()) return failure(answer_limit_text(limit));
  if (auto bound = bind_params(conn.get(), stmt->get(), params); !bound) return failure(bound.error());
  std::string out = "[";
  if (!stmt->get()) return out + "]";
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    if (out.size() > 1) out += ',';
    if (!writer.append_row(stmt->get(), out, limit - 1)) return failure(answer_limit_text(limit));
  }
  if (rc != SQLITE_DONE) return failure(sqlite_error(conn.get()));
  out += ']';
  return out;
}

SqlDone run_batch(Connection& conn, const std::vector<Stmt>& stmts) {
  for (const auto& stmt : stmts) {
    PolicyScope scope(conn, stmt.policy);
    if (auto done = execute_statement(conn, stmt.sql, stmt.params); !done) return failure(done.error());
  }
  return {};
}

// The guard's verdict on a statement of db_query, db_run or db_batch, then its policy. Inside a
// transaction an attached snapshot could not be detached again until the transaction ends.
SqlDone admit(Stmt& stmt, const Connection& conn, HostStates& states) {
  if (auto verdict = guard_statement(stmt.sql, GuardMode::normal); !verdict) return verdict;
  auto policy = page_statement_policy(stmt.sql, stmt.params, states.snapshots);
  if (!policy) return failure(policy.error());
  if (*policy == StatementPolicy::snapshot_attach && !sqlite3_get_autocommit(conn.get()))
    return failure("SQL rejected: a Quicken snapshot is attached only outside a transaction");
  stmt.policy = *policy;
  return {};
}

// Triggers are neither compiled into the statements prepared while it lives nor fired by them.
class TriggersOff {
 public:
  explicit TriggersOff(sqlite3* db) : db_(db) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &was_);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  }
  ~TriggersOff() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, was_, nullptr); }
  TriggersOff(const TriggersOff&) = delete;
  TriggersOff& operator=(const TriggersOff&) = delete;

 private:
  sqlite3* db_;
  int was_ = 1;
};

// meta_set and meta_del: a fixed statement with text parameters, prepared afresh. It names
// main.meta, the data file's own table, whatever the temporary schema holds. No trigger fires with
// it, neither one the page planted nor one the file keeps: none can drop its write, fail it or hold
// it past a time limit. The page logs the undo of its meta writes itself.
CommandResult write_meta(HostContext& ctx, const char* sql, std::initializer_list<std::string_view> values) {
  auto conn = ctx.states.db.conn.lock();
  PolicyScope scope(*conn, StatementPolicy::meta_write);
  TriggersOff triggers_off(conn->get());
  auto written = [&]() -> SqlDone {
    auto stmt = prepare_statement(conn->get(), sql);
    if (!stmt) return failure(stmt.error());
    int index = 0;
    for (auto value : values)
      if (sqlite3_bind_text64(stmt->get(), ++index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        return failure(sqlite_error(conn->get()));
    if (sqlite3_step(stmt->get()) != SQLITE_DONE) return failure(sqlite_error(conn->get()));
    return {};
  };
  auto outcome = written();
  if (!outcome) return failure(in_guard_words(*conn->guard, outcome.error()));
  return null_answer();
}

// db_query and db_run: the lock is taken before the guard looks at the statement, and the
// statement runs within the page's time limit.
template <class Body>
CommandResult with_one_statement(HostContext& ctx, const InvokeMessage& msg, Body body) {
  auto sql = required_arg<std::string>(msg, "sql");
  if (!sql) return failure(sql.error());
  auto params = params_arg(msg);
  if (!params) return failure(params.error());
  auto conn = ctx.states.db.conn.lock();
  Stmt stmt{std::move(*sql), std::move(*params)};
  if (auto admitted = admit(stmt, *conn, ctx.states); !admitted) return failure(admitted.error());
  PolicyScope scope(*conn, stmt.policy);
  PageStepLimits bounds(conn->get());
  StatementDeadline deadline(conn->get(), ctx.states.db.statement_limit);
  StatementDeadline::Timing timing(deadline);
  return told_within_limit(deadline, *conn->guard, body(*conn, stmt));
}

// user_version is a 32-bit number: SQLite would store a wider one as 0.
SqlDone version_held(std::int64_t version) {
  using Held = std::numeric_limits<std::int32_t>;
  if (version >= Held::min() && version <= Held::max()) return {};
  return failure(fmt::format("The data file cannot record version {}: its schema version runs from {} to {}", version,
                             Held::min(), Held::max()));
}

// The page's own quick check of a file the host has just checked and nothing has touched since.
bool checked_already(Connection& conn, const Stmt& stmt) {
  if (stmt.sql != kQuickCheck || !stmt.params.empty()) return false;
  PolicyScope host(conn, StatementPolicy::host);  // the host's own look at the schema's version
  return quick_check_still_ok(conn);
}

}  // namespace

namespace command_bodies {

CommandResult db_query(HostContext& ctx, const InvokeMessage& msg) {
  return with_one_statement(ctx, msg, [&](Connection& conn, const Stmt& stmt) -> CommandResult {
    if (checked_already(conn, stmt)) return JsonText{R"([{"quick_check":"ok"}])"};
    auto rows = query_rows(conn, stmt.sql, stmt.params, ctx.states.db.answer_limit);
    if (!rows) return failure(rows.error());
    return JsonText{std::move(*rows)};
  });
}

CommandResult db_run(HostContext& ctx, const InvokeMessage& msg) {
  return with_one_statement(ctx, msg, [](Connection& conn, const Stmt& stmt) -> CommandResult {
    auto changes = execute_statement(conn, stmt.sql, stmt.params);
    if (!changes) return failure(changes.error());
    return JsonText{fmt::format(R"({{"changes":{},"lastId":{}}})", *changes, sqlite3_last_insert_rowid(conn.get()))};
  });
}

CommandResult db_exec(HostContext& ctx, const InvokeMessage& msg) {
  auto sql = required_arg<std::string>(msg, "sql");
  if (!sql) return failure(sql.error());
  if (auto verdict = guard_script(*sql, GuardMode::normal); !verdict) return failure(verdict.error());
  auto conn = ctx.states.db.conn.lock();
  PolicyScope scope(*conn, StatementPolicy::page);
  PageStepLimits bounds(conn->get());
  StatementDeadline deadline(conn->get(), ctx.states.db.statement_limit);
  StatementDeadline::Timing timing(deadline);
  auto outcome = told_within_limit(deadline, *conn->guard, run_script(conn->get(), *sql, conn->guard.get()));
  // The page ends its transactions here, with COMMIT or ROLLBACK.
  page_statements_ran(ctx.states, conn->get());
  return answer_outcome(outcome);
}

CommandResult db_batch(HostContext& ctx, const InvokeMessage& msg) {
  auto stmts = stmts_arg(msg);
  if (!stmts) return failure(stmts.error());
  auto conn = ctx.states.db.conn.lock();
  for (auto& stmt : *stmts)
    if (auto admitted = admit(stmt, *conn, ctx.states); !admitted) return failure(admitted.error());
  PolicyScope scope(*conn, StatementPolicy::page);
  PageStepLimits bounds(conn->get());
  StatementDeadline deadline(conn->get(), ctx.states.db.statement_limit);
  StatementDeadline::Timing timing(deadline);
  return answer_outcome(told_within_limit(
      deadline, *conn->guard, in_page_or_own_transaction(conn->get(), [&] { return run_batch(*conn, *stmts); })));
}

CommandResult db_migrate(HostContext& ctx, const InvokeMessage& msg) {
  auto sql = required_arg<std::string>(msg, "sql");
  if (!sql) return failure(sql.error());
  auto version = required_arg<std::int64_t>(msg, "version");
  if (!version) return failure(version.error());
  if (auto held = version_held(*version); !held) return failure(held.error());
  if (auto verdict = guard_script(*sql, GuardMode::migration); !verdict) return failure(verdict.error());
  auto conn = ctx.states.db.conn.lock();
  auto on_meta = built_on_meta(*conn);
  if (!on_meta) return failure(on_meta.error());
  // The script and its version are timed as one piece, under the longer limit of migrations.
  PolicyScope scope(*conn, StatementPolicy::migration);
  PageStepLimits bounds(conn->get());
  StatementDeadline deadline(conn->get(), ctx.states.db.migration_limit);
  auto migrated = in_own_transaction(conn->get(), [&]() -> SqlDone {
    StatementDeadline::Timing timing(deadline);
    if (auto ran = run_script(conn->get(), *sql, conn->guard.get()); !ran) return ran;
    if (auto bare = nothing_new_on_meta(*conn, *on_meta); !bare) return bare;
    return run_script(conn->get(), fmt::format("PRAGMA user_version = {}", *version));
  });
  if (migrated) return null_answer();
  if (!deadline.stopped()) return failure(in_step_limit_words(in_guard_words(*conn->guard, migrated.error())));
  const auto kept = query_int(conn->get(), "PRAGMA user_version").value_or(0);
  return failure(migration_limit_text(*version, deadline.limit(), kept));
}

CommandResult meta_set(HostContext& ctx, const InvokeMessage& msg) {
  auto key = required_arg<std::string>(msg, "key");
  if (!key) return failure(key.error());
  auto value = required_arg<std::string>(msg, "value");
  if (!value) return failure(value.error());
  return write_meta(ctx, "INSERT OR REPLACE INTO main.meta (key, value) VALUES (?1, ?2)", {*key, *value});
}

CommandResult meta_del(HostContext& ctx, const InvokeMessage& msg) {
  auto key = required_arg<std::string>(msg, "key");
  if (!key) return failure(key.error());
  return write_meta(ctx, "DELETE FROM main.meta WHERE key = ?1", {*key});
}

CommandResult db_path(HostContext& ctx, const InvokeMessage&) {
  auto path = ctx.states.db.current_path.lock();
  return json_answer(path_text(*path));
}

CommandResult open_failure(HostContext& ctx, const InvokeMessage&) {
  auto record = ctx.states.fail.record.lock();
  if (!*record) return null_answer();
  return json_answer(json::array({(*record)->failed_path, (*record)->failed_message}));
}

}  // namespace command_bodies
