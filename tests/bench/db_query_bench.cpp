// One db_query answer of the register's page of 2,500 rows, through the real dispatcher:
// guard, cached statement, stepping, conversion and the JSON text. Beside it, the SQLite step
// alone (every column read, nothing written) and the same rows written through a JSON document,
// which is what the direct writer replaces.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/statement.h"
#include "commands/dispatch.h"
#include "data_files/open_data_file.h"
#include "sql_guard/page_guard.h"

namespace {

// Bound to the statement's second parameter; account 1 owns all 20,000 transactions, so each run
// returns exactly 2,500 rows.
constexpr int kRegisterLimit = 2'500;

// Every transaction belongs to account 1; one in seven has a check number, every fifth carries a
// tag, and each memo holds double quotes and a non-ASCII é that JSON text must escape or carry.
// balance_cached ends as the sum of all amounts.
constexpr const char* kSchema = R"(
CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT, balance_cached INTEGER NOT NULL DEFAULT 0);
CREATE TABLE payees (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE transactions (id INTEGER PRIMARY KEY, account_id INTEGER, date TEXT, num TEXT, payee_id INTEGER,
  memo TEXT, amount INTEGER, status TEXT, inv_id INTEGER, inl INTEGER, category_id INTEGER);
CREATE TABLE txn_tags (txn_id INTEGER, tag_id INTEGER);
CREATE INDEX transactions_account_date ON transactions (account_id, date);
CREATE INDEX txn_tags_txn ON txn_tags (txn_id);
INSERT INTO accounts VALUES (1, 'Checking', 0);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
  INSERT INTO payees SELECT i, 'Payee number ' || i FROM n;
INSERT INTO tags VALUES (1, 'travel'), (2, 'work');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
  INSERT INTO transactions SELECT i, 1, date('2020-01-01', '+' || (i / 8) || ' days'),
    CASE WHEN i % 7 = 0 THEN 'CHK' || i END, 1 + i % 300, 'Memo "' || i || '" café', (i % 1000 - 500) * 137,
    CASE i % 3 WHEN 0 THEN '' WHEN 1 THEN 'c' ELSE 'R' END, NULL, i % 2, 1 + i % 40 FROM n;
INSERT INTO txn_tags SELECT id, 1 + id % 2 FROM transactions WHERE id % 5 = 0;
UPDATE accounts SET balance_cached = (SELECT SUM(amount) FROM transactions);
)";

// Parameters are account, limit and account again. last_n takes the newest rows; prefix subtracts
// their sum from the cached balance to get the balance before the oldest of them, and the running
// window SUM adds them back in date order, so the last row's balance equals balance_cached.
constexpr const char* kRegisterRows =
    "WITH last_n AS (SELECT t.id, t.account_id, t.date, t.num, t.payee_id, t.memo, t.amount, t.status, t.inv_id, "
    "t.inl, t.category_id FROM transactions t WHERE t.account_id = ? ORDER BY t.date DESC, t.id DESC LIMIT ?), "
    "prefix AS (SELECT (SELECT balance_cached FROM accounts WHERE id = ?) - COALESCE((SELECT SUM(amount) FROM last_n), "
    "0) AS base) SELECT t.id, t.account_id, t.date, t.num, p.name AS payee, t.memo, t.amount, t.status, t.inv_id, "
    "t.inl, t.category_id AS inl_cat, (SELECT GROUP_CONCAT(g.name, ', ') FROM txn_tags x JOIN tags g ON g.id = "
    "x.tag_id WHERE x.txn_id = t.id) AS tags, (SELECT base FROM prefix) + SUM(t.amount) OVER (ORDER BY t.date, t.id "
    "ROWS UNBOUNDED PRECEDING) AS balance FROM last_n t LEFT JOIN payees p ON p.id = t.payee_id ORDER BY t.date, t.id";

// Runs spawned work at once on the calling thread, picks no path and ignores exit.
class NoPlatform : public Platform {
 public:
  void spawn(std::function<void()> fn) override { fn(); }
  std::optional<std::string> pick_path(const PickPathRequest&) override { return std::nullopt; }
  void exit_app(int) override {}
};

class KeepAnswer : public Responder {
 public:
  void resolve(std::string json_text) override { answer = std::move(json_text); }
  // A rejection is kept too, with an "error: " prefix, so a refused query still yields an answer
  // with a size.
  void reject(std::string text) override { answer = "error: " + std::move(text); }
  std::string answer;
};

// A data file with one account of 20,000 transactions, opened as the host opens it.
struct RegisterBook {
  std::filesystem::path folder;
  NoPlatform platform;
  HostStates states;
  // Declared after platform and states, so it is built after the two objects it refers to.
  HostContext ctx{platform, states};

  RegisterBook() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bramloft-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place, giving each run its own folder.
    folder = ::mkdtemp(pattern.data());
    // Opened with install_page_guard as the host opens it, so every statement measured passes the
    // authorizer.
    auto opened = open_data_file(folder / "bench.sqlite3", install_page_guard);
    if (!opened) std::abort();
    // The schema runs straight on the connection; any failure aborts the whole benchmark.
    if (!run_script(opened->conn.get(), kSchema)) std::abort();
    *states.db.conn.lock() = std::move(opened->conn);
    *states.db.lock_file.lock() = std::move(opened->lock);
  }
  // The connection is reset before the folder is removed, so the data file is closed when it is
  // deleted.
  ~RegisterBook() {
    *states.db.conn.lock() = Connection{};
    std::filesystem::remove_all(folder);
  }

  std::string db_query() {
    auto responder = std::make_shared<KeepAnswer>();
    // The three params bind account 1, the row limit and account 1 again, in the statement's
    // order.
    nlohmann::json args = {{"sql", kRegisterRows}, {"params", {1, kRegisterLimit, 1}}};
    dispatch_command(ctx, InvokeMessage{"db_query", std::move(args), nullptr, responder});
    return std::move(responder->answer);
  }

  // Steps the register statement, handing each row to `row`.
  template <class Row>
  void each_row(Row row) {
    // The connection lock is held for the whole stepping; cache.take prepares the statement or
    // reuses a cached one, judged by the connection's guard.
    auto conn = states.db.conn.lock();
    auto stmt = conn->cache.take(conn->get(), kRegisterRows, *conn->guard);
    sqlite3_bind_int64(stmt->get(), 1, 1);
    sqlite3_bind_int64(stmt->get(), 2, kRegisterLimit);
    sqlite3_bind_int64(stmt->get(), 3, 1);
    while (sqlite3_step(stmt->get()) == SQLITE_ROW) row(stmt->get());
  }
};

RegisterBook& book() {
  // Built on first use and shared by all three benchmarks, so the schema setup is not timed.
  static RegisterBook b;
  return b;
}

void DbQueryAnswer(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = book().db_query();
    bytes = answer.size();
    benchmark::DoNotOptimize(answer);
  }
  // Reports the size of the last answer's JSON text.
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

// Adds text lengths and integer values into sum so every column is really read; a NULL or float
// column goes through sqlite3_column_int64.
void SqliteStepOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t sum = 0;
    book().each_row([&](sqlite3_stmt* stmt) {
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
          sum += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
        else
          sum += static_cast<std::size_t>(sqlite3_column_int64(stmt, i));
      }
    });
    benchmark::DoNotOptimize(sum);
  }
}

// Builds one JSON object per row keyed by column name, then dumps the array to text.
void ThroughJsonDocument(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json rows = nlohmann::json::array();
    book().each_row([&](sqlite3_stmt* stmt) {
      nlohmann::json row = nlohmann::json::object();
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER: row[name] = sqlite3_column_int64(stmt, i); break;
          case SQLITE_FLOAT: row[name] = sqlite3_column_double(stmt, i); break;
          case SQLITE_TEXT: row[name] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)); break;
          // NULL and BLOB columns both become JSON null.
          default: row[name] = nullptr;
        }
      }
      rows.push_back(std::move(row));
    });
    auto text = rows.dump();
    benchmark::DoNotOptimize(text);
  }
}

// Each benchmark reports its time per iteration in milliseconds.
BENCHMARK(DbQueryAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteStepOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ThroughJsonDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
