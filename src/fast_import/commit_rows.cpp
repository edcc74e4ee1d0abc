#include "fast_import/commit_rows.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "base/sql_quote.h"
#include "base/statement.h"
#include "fast_import/commit_multi_insert.h"
#include "fast_import/on_threads.h"

namespace {

constexpr int kShardOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr const char* kShardSettings =
    "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
    "PRAGMA ignore_check_constraints = ON; PRAGMA cache_size = -131072; BEGIN";
constexpr const char* kTransactionsPrefix =
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, import_fp, inl, "
    "category_id, import_batch, created_at)";
constexpr const char* kSplitsPrefix =
    "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount)";
constexpr std::size_t kTransactionParams = 11;
constexpr std::size_t kSplitParams = 7;

// One transfer line of an included row that names another account: its counterpart.
struct CounterpartEntry {
  std::size_t position;  // of the included row
  std::size_t line;
};

// Where each included row's split ids begin and how many counterparts come before it.
struct IdPlan {
  std::vector<std::int64_t> first_split;
  std::vector<std::size_t> counterparts_before;
  std::vector<CounterpartEntry> counterparts;
  std::int64_t split_rows = 0;
};

bool is_inline(const StagedRows& rows, const StagedRow& row, const ResolvedRow& resolved) {
  return resolved.lines.size() == 1 && !resolved.lines.front().is_transfer &&
         (row.split_count == 0 || !rows.splits_of(row).front().memo.present());
}

// The memo of split line k; none for a row without split lines. A view into the import's text,
// which outlives the inserts that bind it.
std::optional<std::string_view> split_memo(const StagedRows& rows, const StagedRow& row, std::size_t k) {
  if (row.split_count == 0) return std::nullopt;
  return rows.get(rows.splits_of(row)[k].memo);
}

void queue_date(MultiInsert& insert, PackedDate date) {
  char text[kDateTextBytes];
  write_date_text(text, date);
  insert.copied_text(std::string_view(text, kDateTextBytes));
}

bool is_counterpart_line(const ResolvedLine& line, std::int64_t own) {
  return line.is_transfer && line.transfer_account_id != own;
}

std::string quoted_status(std::string_view status) {
  std::string out = "\"";
  for (char c : status) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + '"';
}

class RowWriter {
 public:
  RowWriter(const InsertInput& input) : in_(input) {}

  void plan_ids() {
    std::size_t n = in_.included.size();
    plan_.first_split.resize(n);
    plan_.counterparts_before.resize(n);
    std::int64_t next_split = in_.s0 + 1;
    for (std::size_t p = 0; p < n; ++p) {
      const StagedRow& row = staged_row(p);
      const ResolvedRow& res = in_.resolved.rows[p];
      plan_.first_split[p] = next_split;
      plan_.counterparts_before[p] = plan_.counterparts.size();
      if (is_inline(rows(), row, res)) continue;
      next_split += static_cast<std::int64_t>(res.lines.size());
      std::int64_t own = account_of(row);
      for (std::size_t k = 0; k < res.lines.size(); ++k)
        if (is_counterpart_line(res.lines[k], own)) plan_.counterparts.push_back({p, k});
    }
    plan_.split_rows = next_split - (in_.s0 + 1);
  }

  std::size_t counterpart_count() const { return plan_.counterparts.size(); }

  std::string row_group() const {
    return fmt::format("(?,?,?,?,?,?,?,?,?,?,?,{},{})", sql_quote(in_.batch), sql_quote(in_.created_at));
  }

  // The multi-row inserts of `transactions` and `splits` on one connection.
  struct RowInserts {
    MultiInsert txns, splits;
  };

  std::expected<RowInserts, std::string> row_inserts(sqlite3* db) const {
    auto txns = MultiInsert::create(db, kTransactionsPrefix, row_group(), kTransactionParams);
    if (!txns) return std::unexpected(txns.error());
    auto splits = MultiInsert::create(db, kSplitsPrefix, "(?,?,?,?,?,?,?)", kSplitParams);
    if (!splits) return std::unexpected(splits.error());
    return RowInserts{std::move(*txns), std::move(*splits)};
  }

  // Writes the main rows of positions [a, b) through the connection's `transactions` and `splits`.
  SqlDone insert_row_range(sqlite3* db, std::size_t a, std::size_t b) const {
    auto out = row_inserts(db);
    if (!out) return std::unexpected(out.error());
    for (std::size_t p = a; p < b; ++p) {
      const StagedRow& row = staged_row(p);
      if (row.cleared != 0 && row.cleared != 'c' && row.cleared != 'R')
        return std::unexpected("invalid status " + quoted_status(cleared_text(row.cleared)));
      if (auto done = queue_transaction(out->txns, p); !done) return done;
      if (auto done = queue_splits(out->splits, p); !done) return done;
    }
    if (auto done = out->txns.flush(); !done) return done;
    return out->splits.flush();
  }

  SqlDone insert_tag_links(sqlite3* db) const {
    auto links = MultiInsert::create(db, "INSERT OR IGNORE INTO txn_tags (txn_id, tag_id)", "(?,?)", 2);
    if (!links) return std::unexpected(links.error());
    for (std::size_t p = 0; p < in_.included.size(); ++p)
      for (std::int64_t tag : in_.resolved.rows[p].tag_ids) {
        links->integer(txn_id(p));
        links->integer(tag);
        if (auto done = links->end_row(); !done) return done;
      }
    return links->flush();
  }

  SqlDone insert_counterparts(RowInserts& out) const {
    std::int64_t first_txn = in_.t0 + static_cast<std::int64_t>(in_.included.size());
    std::int64_t first_split = in_.s0 + plan_.split_rows;
    for (std::size_t i = 0; i < plan_.counterparts.size(); ++i) {
      auto [p, k] = plan_.counterparts[i];
      const StagedRow& row = staged_row(p);
      const ResolvedRow& res = in_.resolved.rows[p];
      const ResolvedLine& line = res.lines[k];
      auto n = static_cast<std::int64_t>(i) + 1;
      out.txns.integer(first_txn + n);
      out.txns.integer(line.transfer_account_id);
      queue_date(out.txns, row.date);
      out.txns.null();
      out.txns.optional_integer(res.payee_id);
      out.txns.optional_text(rows().get(row.memo));
      out.txns.integer(line.counter_amount);
      out.txns.text(row.has_counter_status ? cleared_text(row.counter_status) : std::string_view());
      out.txns.null();
      out.txns.integer(0);
      out.txns.null();
      if (auto done = out.txns.end_row(); !done) return done;
      out.splits.integer(first_split + n);
      out.splits.integer(first_txn + n);
      out.splits.null();
      out.splits.integer(account_of(row));
      out.splits.integer(plan_.first_split[p] + static_cast<std::int64_t>(k));
      out.splits.optional_text(split_memo(rows(), row, k));
      out.splits.integer(line.counter_amount);
      if (auto done = out.splits.end_row(); !done) return done;
    }
    if (auto done = out.txns.flush(); !done) return done;
    return out.splits.flush();
  }

  BalanceAggregate aggregate_worker() const {
    std::unordered_map<std::int64_t, std::unordered_map<PackedDate, std::int64_t>> sums;
    for (std::size_t p = 0; p < in_.included.size(); ++p) {
      const StagedRow& row = staged_row(p);
      const ResolvedRow& res = in_.resolved.rows[p];
      std::int64_t own = account_of(row);
      sums[own][row.date] += res.amount;
      for (const ResolvedLine& line : res.lines)
        if (is_counterpart_line(line, own)) sums[line.transfer_account_id][row.date] += line.counter_amount;
    }
    BalanceAggregate out;
    for (auto& [account, by_date] : sums) {
      DailySums& daily = out.daily[account];
      std::int64_t total = 0;
      for (auto [date, amount] : by_date) {
        daily.emplace(date_text(date), amount);
        total += amount;
      }
      out.totals[account] = total;
      out.earliest[account] = daily.begin()->first;
    }
    return out;
  }

 private:
  const StagedRows& rows() const { return in_.staged.rows; }
  const StagedRow& staged_row(std::size_t p) const { return rows()[in_.included[p]]; }
  std::int64_t account_of(const StagedRow& row) const { return in_.resolved.account_ids[row.account]; }
  std::int64_t txn_id(std::size_t p) const { return in_.t0 + static_cast<std::int64_t>(p) + 1; }

  SqlDone queue_transaction(MultiInsert& txns, std::size_t p) const {
    const StagedRow& row = staged_row(p);
    const ResolvedRow& res = in_.resolved.rows[p];
    bool inl = is_inline(rows(), row, res);
    txns.integer(txn_id(p));
    txns.integer(account_of(row));
    queue_date(txns, row.date);
    txns.optional_text(rows().get(row.num));
    txns.optional_integer(res.payee_id);
    txns.optional_text(rows().get(row.memo));
    txns.integer(res.amount);
    txns.text(cleared_text(row.cleared));
    if (row.status == RowStatus::duplicate || !row.has_import_fp) {
      txns.null();
    } else {
      txns.copied_text(fingerprint_hex(row.import_fp));
    }
    txns.integer(inl ? 1 : 0);
    if (inl)
      txns.optional_integer(res.lines.front().category_id);
    else
      txns.null();
    return txns.end_row();
  }

  SqlDone queue_splits(MultiInsert& splits, std::size_t p) const {
    const StagedRow& row = staged_row(p);
    const ResolvedRow& res = in_.resolved.rows[p];
    if (is_inline(rows(), row, res)) return {};
    std::int64_t own = account_of(row);
    std::int64_t next_counterpart =
        in_.s0 + plan_.split_rows + static_cast<std::int64_t>(plan_.counterparts_before[p]) + 1;
    for (std::size_t k = 0; k < res.lines.size(); ++k) {
      const ResolvedLine& line = res.lines[k];
      splits.integer(plan_.first_split[p] + static_cast<std::int64_t>(k));
      splits.integer(txn_id(p));
      splits.optional_integer(line.category_id);
      if (line.is_transfer)
        splits.integer(line.transfer_account_id);
      else
        splits.null();
      if (is_counterpart_line(line, own))
        splits.integer(next_counterpart++);
      else
        splits.null();
      splits.optional_text(split_memo(rows(), row, k));
      splits.integer(line.amount);
      if (auto done = splits.end_row(); !done) return done;
    }
    return {};
  }

  const InsertInput& in_;
  IdPlan plan_;
};

SqlDone shard_worker(const ShardDb& shard, const RowWriter& writer, std::size_t a, std::size_t b,
                     const std::optional<std::string>& shard_index_sql) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(shard.uri.c_str(), &raw, kShardOpenFlags, nullptr);
  SqliteHandle conn(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  if (auto done = run_script(raw, kShardSettings); !done) return done;
  if (auto done = writer.insert_row_range(raw, a, b); !done) return done;
  if (shard_index_sql)
    if (auto done = run_script(raw, *shard_index_sql); !done) return done;
  return run_script(raw, "COMMIT");
}

SqlDone insert_through_shards(sqlite3* db, const std::vector<ShardDb>& shards, const RowWriter& writer,
                              const InsertInput& input, CommitResult& result, PhaseTimer& timer,
                              const ImportProgressSink& progress) {
  std::size_t n = input.included.size();
  std::size_t per_shard = (n + shards.size() - 1) / shards.size();
  std::vector<SqlDone> outcomes(shards.size());
  std::vector<char> panicked(shards.size(), 0);
  on_threads(shards.size(), [&](std::size_t i) {
    std::size_t a = std::min(n, i * per_shard);
    std::size_t b = std::min(n, a + per_shard);
    try {
      outcomes[i] = shard_worker(shards[i], writer, a, b, input.shard_index_sql);
    } catch (...) {
      panicked[i] = 1;
    }
  });
  for (std::size_t i = 0; i < shards.size(); ++i) {
    if (panicked[i]) return std::unexpected(std::string("shard worker panicked"));
    if (!outcomes[i]) return outcomes[i];
  }
  time_phase(timer, result, "insert_shards_parallel");
  for (std::size_t i = 0; i < shards.size(); ++i) {
    const std::string& alias = shards[i].alias;
    auto copy = fmt::format(
        "INSERT INTO main.transactions SELECT * FROM {0}.transactions; INSERT INTO main.splits SELECT * FROM "
        "{0}.splits;",
        alias);
    if (auto done = run_script(db, copy); !done) return done;
    progress("commit", 0.1 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(shards.size()));
  }
  return {};
}

SqlDone insert_in_batches(sqlite3* db, const RowWriter& writer, std::size_t n, const ImportProgressSink& progress) {
  for (std::size_t s = 0; s < n; s += kInsertBatchRows) {
    if (auto done = writer.insert_row_range(db, s, std::min(s + kInsertBatchRows, n)); !done) return done;
    progress("commit", 0.1 + 0.5 * static_cast<double>(s) / static_cast<double>(std::max<std::size_t>(n, 1)));
  }
  return {};
}

}  // namespace

std::expected<BalanceAggregate, std::string> insert_rows_parallel(sqlite3* db, const std::vector<ShardDb>& shards,
                                                                  const InsertInput& input, CommitResult& result,
                                                                  PhaseTimer& timer,
                                                                  const ImportProgressSink& progress) {
  RowWriter writer(input);
  BalanceAggregate aggregate;
  // Joined on every way out, so the worker never outlives the rows it reads.
  std::jthread aggregator([&] { aggregate = writer.aggregate_worker(); });
  writer.plan_ids();
  SqlDone main_rows = shards.empty() ? insert_in_batches(db, writer, input.included.size(), progress)
                                     : insert_through_shards(db, shards, writer, input, result, timer, progress);
  if (!main_rows) return std::unexpected(main_rows.error());
  if (auto done = writer.insert_tag_links(db); !done) return std::unexpected(done.error());
  auto counterparts = writer.row_inserts(db);
  if (!counterparts) return std::unexpected(counterparts.error());
  time_phase(timer, result, "insert_rows");
  if (auto done = writer.insert_counterparts(*counterparts); !done) return std::unexpected(done.error());
  result.transactions = input.included.size();
  result.counterparts = writer.counterpart_count();
  aggregator.join();
  return aggregate;
}
