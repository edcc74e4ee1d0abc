/*
 * Writes the included rows of an import commit into transactions, splits and txn_tags, and sums
 * what they add to each account per day. A planning pass cuts the included positions into ranges
 * and walks each range on its own thread. It counts split rows, finds counterpart and linked lines
 * and sums amounts, then gives every range its first split ids, so all ids are fixed before any
 * write. The rows then go either into shard databases on parallel connections, which the calling
 * thread copies into main in order, or straight into main in batches. Counterparts and tag links
 * come last, and the range sums become the balance aggregate.
 */
#include "fast_import/commit_rows.h"

#include <algorithm>
#include <future>
#include <map>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "base/sql_quote.h"
#include "base/statement.h"
#include "fast_import/commit_multi_insert.h"
#include "fast_import/on_threads.h"

namespace {

// NOMUTEX: each shard connection is used by one worker thread only, so no per-connection mutex is
// requested.
constexpr int kShardOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// A small cache: the shard's pages go into its in-memory database as they fill, instead of
// being held twice until its commit.
constexpr const char* kShardSettings =
    "PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
    "PRAGMA ignore_check_constraints = ON; PRAGMA cache_size = -2048; BEGIN";
// Thirteen columns; import_batch and created_at are literals inside each row group (see
// row_group), so each row binds only kTransactionParams values.
constexpr const char* kTransactionsPrefix =
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, import_fp, inl, "
    "category_id, import_batch, created_at)";
// All seven columns are bound for each split row.
constexpr const char* kSplitsPrefix =
    "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount)";
constexpr std::size_t kTransactionParams = 11;
constexpr std::size_t kSplitParams = 7;

// One transfer line of an included row that names another account: its counterpart.
struct CounterpartEntry {
  std::size_t position;  // of the included row
  // The line's index k in for_each_line order, used to find the same line again when the
  // counterpart is written.
  std::size_t line;
  std::int64_t link_split_id;  // the line's own split, counted from its range's first split (0-based)
};

// Key of the per-account, per-day sums that planning collects.
struct DayKey {
  std::int64_t account;
  PackedDate date;
  bool operator==(const DayKey&) const = default;
};

struct DayKeyHash {
  std::size_t operator()(const DayKey& k) const {
    // The account is multiplied by a large odd constant to spread its bits before the date is
    // mixed in, so nearby account ids on one date hash apart.
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(k.account) * 0x9E3779B97F4A7C15ull ^ k.date);
  }
};

// A line linked with another row's line: its transfer_line_key and its split, counted from its
// range's first split (0-based).
struct LinkedEntry {
  std::uint64_t key;
  std::int64_t split;
};

// What the planning pass found in one range of the included rows.
struct RangePlan {
  std::size_t begin = 0;
  std::size_t end = 0;
  // The count of split rows written by the range's non-inline rows; during planning it is also the
  // running offset of the next split.
  std::int64_t split_rows = 0;
  // In the order the range meets them, which is the order queue_splits hands out their counterpart
  // split ids.
  std::vector<CounterpartEntry> counterparts;
  std::vector<LinkedEntry> linked;
  std::unordered_map<DayKey, std::int64_t, DayKeyHash> sums;  // what the range adds to each account on each day
  // Where the range's ids begin.
  std::int64_t first_split = 0;
  // Counterpart splits are numbered after every main split of every range.
  std::int64_t first_counterpart_split = 0;
};

// The next split ids a writer hands out.
struct IdCursor {
  // Advanced by one for each split row written and for each counterpart line met.
  std::int64_t split;
  std::int64_t counterpart_split;
};

// Inline means one transaction row with its category and no split rows: at most one line, no
// transfer, and a single split line without a memo. A plain categorized purchase is inline; a
// one-line split with a memo is not.
bool is_inline(const StagedRows& rows, const StagedRow& row) {
  bool transfer = row.split_count == 0 ? row.transfer.present() : rows.splits_of(row).front().transfer.present();
  return row.split_count <= 1 && !transfer && (row.split_count == 0 || !rows.splits_of(row).front().memo.present());
}

// A transfer writes a counterpart transaction only when it goes to another account and is not
// paired with a line of another included row, since that row already writes the other side.
bool is_counterpart_line(const ResolvedLine& line, std::int64_t own) {
  return line.is_transfer && line.transfer_account_id != own && !line.linked_to;
}

// The memo of split line k; none for a row without split lines. A view into the import's text,
// which outlives the inserts that bind it.
std::optional<std::string_view> split_memo(const StagedRows& rows, const StagedRow& row, std::size_t k) {
  if (row.split_count == 0) return std::nullopt;
  return rows.get(rows.splits_of(row)[k].memo);
}

// The date text lives on this stack frame, so it is queued with copied_text.
void queue_date(MultiInsert& insert, PackedDate date) {
  char text[kDateTextBytes];
  write_date_text(text, date);
  insert.copied_text(std::string_view(text, kDateTextBytes));
}

// Escapes quotes and backslashes for the error message; e.g. status x becomes "x" with its quotes.
std::string quoted_status(std::string_view status) {
  std::string out = "\"";
  for (char c : status) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + '"';
}

// `count` consecutive ranges of the positions [0, n), of n / count rows rounded up (the last
// ones shorter or empty).
std::vector<RangePlan> cut_ranges(std::size_t n, std::size_t count) {
  std::vector<RangePlan> ranges(count);
  // E.g. n = 10, count = 4 gives per = 3 and ranges [0,3) [3,6) [6,9) [9,10); n = 2 gives [0,1)
  // [1,2) and two empty [2,2); n = 0 gives four empty ranges.
  std::size_t per = (n + count - 1) / count;
  for (std::size_t i = 0; i < count; ++i) {
    ranges[i].begin = std::min(n, i * per);
    ranges[i].end = std::min(n, ranges[i].begin + per);
  }
  return ranges;
}

// Holds the commit input and the ids fixed by plan. plan must run before any insert, and after it
// the writer is only read, so the shard threads share one instance.
class RowWriter {
 public:
  explicit RowWriter(const InsertInput& input) : in_(input) {}

  // Plans every range on a thread of its own, then gives each range its first ids.
  void plan(std::vector<RangePlan>& ranges) {
    // Each thread writes only its own RangePlan.
    on_threads(ranges.size(), [&](std::size_t i) { plan_range(ranges[i]); });
    // Every range's split rows are counted first, because counterpart splits come after all main
    // splits.
    for (const RangePlan& range : ranges) total_split_rows_ += range.split_rows;
    std::int64_t splits_before = 0;
    std::size_t counterparts_before = 0;
    for (RangePlan& range : ranges) {
      // E.g. s0 = 100 and two ranges with 3 and 2 split rows and one counterpart each: main splits
      // 101–103 and 104–105, counterpart splits 106 and 107.
      range.first_split = in_.s0 + 1 + splits_before;
      range.first_counterpart_split = in_.s0 + total_split_rows_ + static_cast<std::int64_t>(counterparts_before) + 1;
      splits_before += range.split_rows;
      counterparts_before += range.counterparts.size();
      // Linked ids are collected only after every range is placed, so a line can link to a line of
      // a later range.
      for (const LinkedEntry& entry : range.linked) linked_splits_.emplace(entry.key, range.first_split + entry.split);
    }
  }

  std::string row_group() const {
    // Batch and creation time are the same for every row, so they go into the SQL as quoted
    // literals rather than bound values.
    return fmt::format("(?,?,?,?,?,?,?,?,?,?,?,{},{})", sql_quote(in_.batch), sql_quote(in_.created_at));
  }

  // The multi-row inserts of `transactions` and `splits` on one connection.
  struct RowInserts {
    MultiInsert txns, splits;
  };

  // Both inserts are prepared on the given connection; the first failure is returned.
  std::expected<RowInserts, std::string> row_inserts(sqlite3* db) const {
    auto txns = MultiInsert::create(db, kTransactionsPrefix, row_group(), kTransactionParams);
    if (!txns) return std::unexpected(txns.error());
    auto splits = MultiInsert::create(db, kSplitsPrefix, "(?,?,?,?,?,?,?)", kSplitParams);
    if (!splits) return std::unexpected(splits.error());
    return RowInserts{std::move(*txns), std::move(*splits)};
  }

  // Writes the main rows of positions [a, b) through the connection's `transactions` and
  // `splits`, handing out split ids from the cursor.
  SqlDone insert_row_range(sqlite3* db, std::size_t a, std::size_t b, IdCursor& ids) const {
    auto out = row_inserts(db);
    if (!out) return std::unexpected(out.error());
    std::vector<ResolvedLine> lines;
    for (std::size_t p = a; p < b; ++p) {
      const StagedRow& row = staged_row(p);
      // Only no status, 'c' or 'R' passes; any other status ends the whole write with the quoted
      // status as the error.
      if (row.cleared != 0 && row.cleared != 'c' && row.cleared != 'R')
        return std::unexpected("invalid status " + quoted_status(cleared_text(row.cleared)));
      lines.clear();
      // The lines are gathered once so that queue_transaction can sum them and queue_splits can
      // walk them.
      in_.names.for_each_line(rows(), row, [&](std::size_t, const ResolvedLine& line) { lines.push_back(line); });
      if (auto done = queue_transaction(out->txns, p, lines); !done) return done;
      if (auto done = queue_splits(out->splits, p, lines, ids); !done) return done;
    }
    if (auto done = out->txns.flush(); !done) return done;
    return out->splits.flush();
  }

  SqlDone insert_tag_links(sqlite3* db) const {
    // A repeated (txn, tag) pair is skipped rather than failing the insert.
    auto links = MultiInsert::create(db, "INSERT OR IGNORE INTO txn_tags (txn_id, tag_id)", "(?,?)", 2);
    if (!links) return std::unexpected(links.error());
    std::vector<std::int64_t> tags;
    for (std::size_t p = 0; p < in_.included.size(); ++p) {
      const StagedRow& row = staged_row(p);
      if (row.tag_count == 0) continue;
      in_.names.tag_ids(rows(), row, tags);
      for (std::int64_t tag : tags) {
        links->integer(txn_id(p));
        links->integer(tag);
        if (auto done = links->end_row(); !done) return done;
      }
    }
    return links->flush();
  }

  SqlDone insert_counterparts(RowInserts& out, const std::vector<RangePlan>& ranges) const {
    // Counterpart transactions take the ids after every included row, and their splits the ids
    // after every main split. n counts from 1 across the ranges in order, matching the order in
    // which queue_splits handed out counterpart_split ids, so the two splits of each pair point at
    // each other.
    std::int64_t first_txn = in_.t0 + static_cast<std::int64_t>(in_.included.size());
    std::int64_t first_split = in_.s0 + total_split_rows_;
    std::int64_t n = 0;
    std::vector<ResolvedLine> lines;
    for (const RangePlan& range : ranges) {
      for (const CounterpartEntry& entry : range.counterparts) {
        ++n;
        const StagedRow& row = staged_row(entry.position);
        lines.clear();
        // The row's lines are resolved again for each entry, and entry.line picks the same line
        // that planning saw.
        in_.names.for_each_line(rows(), row, [&](std::size_t, const ResolvedLine& line) { lines.push_back(line); });
        const ResolvedLine& line = lines[entry.line];
        out.txns.integer(first_txn + n);
        // The counterpart belongs to the transfer's other account and carries the counter amount,
        // in that account's minor units.
        out.txns.integer(line.transfer_account_id);
        queue_date(out.txns, row.date);
        out.txns.null();
        out.txns.optional_integer(in_.names.counter_payee_id(rows(), row, entry.line));
        out.txns.optional_text(rows().get(row.memo));
        out.txns.integer(line.counter_amount);
        // The row's counter status if it has one; otherwise empty text, not null.
        out.txns.text(row.has_counter_status ? cleared_text(row.counter_status) : std::string_view());
        // No fingerprint, not inline, and no category.
        out.txns.null();
        out.txns.integer(0);
        out.txns.null();
        if (auto done = out.txns.end_row(); !done) return done;
        out.splits.integer(first_split + n);
        out.splits.integer(first_txn + n);
        out.splits.null();
        // The counterpart split's transfer account is the row's own account, the reverse of the
        // main line.
        out.splits.integer(in_.names.account_of(row));
        // Links back to the main split that planning placed for this line in its range.
        out.splits.integer(range.first_split + entry.link_split_id);
        out.splits.optional_text(split_memo(rows(), row, entry.line));
        out.splits.integer(line.counter_amount);
        if (auto done = out.splits.end_row(); !done) return done;
      }
    }
    if (auto done = out.txns.flush(); !done) return done;
    return out.splits.flush();
  }

  // The sums of the ranges by account: totals, earliest dates and daily sums.
  static BalanceAggregate aggregate(const std::vector<RangePlan>& ranges) {
    // std::map keeps each account's dates in order, so daily is filled in date order at its end
    // and its first key is the earliest date.
    std::unordered_map<std::int64_t, std::map<PackedDate, std::int64_t>> by_account;
    for (const RangePlan& range : ranges)
      for (const auto& [key, amount] : range.sums) by_account[key.account][key.date] += amount;
    BalanceAggregate out;
    for (const auto& [account, by_date] : by_account) {
      DailySums& daily = out.daily[account];
      std::int64_t total = 0;
      for (const auto& [date, amount] : by_date) {
        daily.emplace_hint(daily.end(), date_text(date), amount);
        total += amount;
      }
      out.totals[account] = total;
      // Every account in by_account has at least one date, so begin() is valid.
      out.earliest[account] = daily.begin()->first;
    }
    return out;
  }

  std::size_t counterpart_count(const std::vector<RangePlan>& ranges) const {
    std::size_t n = 0;
    for (const RangePlan& range : ranges) n += range.counterparts.size();
    return n;
  }

 private:
  const StagedRows& rows() const { return in_.staged.rows; }
  const StagedRow& staged_row(std::size_t p) const { return rows()[in_.included[p]]; }
  std::int64_t txn_id(std::size_t p) const { return in_.t0 + static_cast<std::int64_t>(p) + 1; }

  // Must visit rows and lines in the same order as insert_row_range and queue_splits, because the
  // split offsets counted here are the ids those hand out.
  void plan_range(RangePlan& range) const {
    for (std::size_t p = range.begin; p < range.end; ++p) {
      const StagedRow& row = staged_row(p);
      std::int64_t own = in_.names.account_of(row);
      std::int64_t row_amount = 0;
      bool inline_row = is_inline(rows(), row);
      // Offset of this row's first split within the range.
      std::int64_t first_split = range.split_rows;
      in_.names.for_each_line(rows(), row, [&](std::size_t k, const ResolvedLine& line) {
        row_amount += line.amount;
        // Inline rows write no split, but their amount still counts toward the own account below.
        if (inline_row) return;
        ++range.split_rows;
        if (line.linked_to) range.linked.push_back({transfer_line_key(in_.included[p], k), first_split + static_cast<std::int64_t>(k)});
        if (!is_counterpart_line(line, own)) return;
        range.counterparts.push_back({p, k, first_split + static_cast<std::int64_t>(k)});
        // The other account gains the counter amount on the row's date. Linked lines add nothing
        // here, since each linked row adds its own amount to its own account.
        range.sums[DayKey{line.transfer_account_id, row.date}] += line.counter_amount;
      });
      // Covers every line of the row, inline or not, transfer or not.
      range.sums[DayKey{own, row.date}] += row_amount;
    }
  }

  SqlDone queue_transaction(MultiInsert& txns, std::size_t p, const std::vector<ResolvedLine>& lines) const {
    const StagedRow& row = staged_row(p);
    bool inl = is_inline(rows(), row);
    std::int64_t amount = 0;
    for (const ResolvedLine& line : lines) amount += line.amount;
    txns.integer(txn_id(p));
    txns.integer(in_.names.account_of(row));
    queue_date(txns, row.date);
    txns.optional_text(rows().get(row.num));
    txns.optional_integer(in_.names.payee_id(rows(), row));
    txns.optional_text(rows().get(row.memo));
    txns.integer(amount);
    txns.text(cleared_text(row.cleared));
    // Duplicate rows and rows without a fingerprint store null.
    if (row.status == RowStatus::duplicate || !row.has_import_fp)
      txns.null();
    else
      txns.copied_text(fingerprint_hex(row.import_fp));
    txns.integer(inl ? 1 : 0);
    if (inl)
      txns.optional_integer(lines.front().category_id);
    else
      txns.null();
    return txns.end_row();
  }

  SqlDone queue_splits(MultiInsert& splits, std::size_t p, const std::vector<ResolvedLine>& lines,
                       IdCursor& ids) const {
    const StagedRow& row = staged_row(p);
    // Inline rows write no split rows, just as plan_range counts none for them.
    if (is_inline(rows(), row)) return {};
    std::int64_t own = in_.names.account_of(row);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const ResolvedLine& line = lines[k];
      splits.integer(ids.split++);
      splits.integer(txn_id(p));
      splits.optional_integer(line.category_id);
      if (line.is_transfer)
        splits.integer(line.transfer_account_id);
      else
        splits.null();
      // A counterpart line points at the next counterpart split id, and a linked line at the
      // planned split of its partner, which at() requires to exist. Any other line links nowhere.
      if (is_counterpart_line(line, own))
        splits.integer(ids.counterpart_split++);
      else if (line.linked_to)
        splits.integer(linked_splits_.at(*line.linked_to));
      else
        splits.null();
      splits.optional_text(split_memo(rows(), row, k));
      splits.integer(line.amount);
      if (auto done = splits.end_row(); !done) return done;
    }
    return {};
  }

  const InsertInput& in_;
  std::int64_t total_split_rows_ = 0;
  // Filled by plan and only read afterwards.
  std::unordered_map<std::uint64_t, std::int64_t> linked_splits_;  // split ids of the linked lines, by line key
};

// A connection of a shard's own, set for writing it alone, in a transaction.
std::expected<SqliteHandle, std::string> shard_connection(const ShardDb& shard) {
  sqlite3* raw = nullptr;
  // The handle takes the connection even when opening fails, so it is closed. The message comes
  // from the connection when one was made, otherwise from the result code.
  int rc = sqlite3_open_v2(shard.uri.c_str(), &raw, kShardOpenFlags, nullptr);
  SqliteHandle conn(raw);
  if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw) : std::string(sqlite3_errstr(rc)));
  // The settings end in BEGIN, so the shard stays in a transaction until its worker commits.
  if (auto done = run_script(raw, kShardSettings); !done) return std::unexpected(done.error());
  return conn;
}

SqlDone shard_worker(const ShardDb& shard, const RowWriter& writer, const RangePlan& range) {
  auto conn = shard_connection(shard);
  if (!conn) return std::unexpected(conn.error());
  // Each shard starts at its own range's first ids, so the shards write disjoint ids without
  // coordinating.
  IdCursor ids{range.first_split, range.first_counterpart_split};
  if (auto done = writer.insert_row_range(conn->get(), range.begin, range.end, ids); !done) return done;
  return run_script(conn->get(), "COMMIT");
}

// The tag links and the counterparts, which follow every row of the shards.
SqlDone extra_worker(sqlite3* db, const RowWriter& writer, const std::vector<RangePlan>& ranges) {
  // Tag links are written first, then the counterparts, on the same connection.
  if (auto done = writer.insert_tag_links(db); !done) return done;
  auto counterparts = writer.row_inserts(db);
  if (!counterparts) return std::unexpected(counterparts.error());
  return writer.insert_counterparts(*counterparts, ranges);
}

// Runs the work on a thread of its own; an exception there becomes the "panicked" error.
template <class Work>
std::future<SqlDone> start_worker(Work work) {
  // std::launch::async forces a new thread, and the work is captured by value.
  return std::async(std::launch::async, [work]() -> SqlDone {
    try {
      return work();
    } catch (...) {
      return std::unexpected(std::string("shard worker panicked"));
    }
  });
}

// Copies a filled shard's transactions and splits into the main database.
SqlDone copy_shard_rows(sqlite3* db, std::string_view alias) {
  // SELECT * relies on the shard tables having the main tables' columns in the same order; alias
  // names a database attached to db.
  return run_script(db, fmt::format("INSERT INTO main.transactions SELECT * FROM {0}.transactions; "
                                    "INSERT INTO main.splits SELECT * FROM {0}.splits;",
                                    alias));
}

// The shards fill on threads of their own, and the extra shard with the tag links and the
// counterparts beside them; each is copied into the main database as soon as it and the shards
// before it are done, while the later ones still fill.
SqlDone insert_through_shards(sqlite3* db, const std::vector<ShardDb>& shards, const ShardDb* extra,
                              const RowWriter& writer, const std::vector<RangePlan>& ranges, CommitResult& result,
                              PhaseTimer& timer, const ImportProgressSink& progress) {
  // The lambdas capture by reference. If this returns early, the futures from std::async still
  // wait for their threads when destroyed, so the captured objects outlive the work.
  std::vector<std::future<SqlDone>> workers;
  for (std::size_t i = 0; i < shards.size(); ++i)
    workers.push_back(start_worker([&, i] { return shard_worker(shards[i], writer, ranges[i]); }));
  std::future<SqlDone> extras;
  if (extra)
    extras = start_worker([&]() -> SqlDone {
      auto conn = shard_connection(*extra);
      if (!conn) return std::unexpected(conn.error());
      if (auto done = extra_worker(conn->get(), writer, ranges); !done) return done;
      return run_script(conn->get(), "COMMIT");
    });
  for (std::size_t i = 0; i < shards.size(); ++i) {
    // Shards are awaited and copied in order; a failure stops the copying of every later shard.
    if (auto done = workers[i].get(); !done) return done;
    // The parallel phase is timed once the last shard's worker is done, before its rows are
    // copied.
    if (i + 1 == shards.size()) time_phase(timer, result, "insert_shards_parallel");
    if (auto done = copy_shard_rows(db, shards[i].alias); !done) return done;
    // Progress runs from 0.1 toward 0.6; e.g. with 4 shards it is 0.225 after the first copy.
    progress("commit", 0.1 + 0.5 * static_cast<double>(i + 1) / static_cast<double>(shards.size()));
  }
  if (!extra) return {};
  if (auto done = extras.get(); !done) return done;
  // Only the extra shard's txn_tags are copied here; its transactions and splits are copied by
  // insert_rows_parallel after the insert_rows phase.
  return run_script(db, fmt::format("INSERT INTO main.txn_tags SELECT * FROM {}.txn_tags", extra->alias));
}

SqlDone insert_in_batches(sqlite3* db, const RowWriter& writer, const std::vector<RangePlan>& ranges, std::size_t n,
                          const ImportProgressSink& progress) {
  // One cursor serves all ranges: the ranges are consecutive and their ids contiguous, so the
  // front range's first ids carry on through every later range.
  IdCursor ids{ranges.front().first_split, ranges.front().first_counterpart_split};
  for (std::size_t s = 0; s < n; s += kInsertBatchRows) {
    if (auto done = writer.insert_row_range(db, s, std::min(s + kInsertBatchRows, n), ids); !done) return done;
    // Reports progress at each batch's start; max keeps n = 0 from dividing by zero.
    progress("commit", 0.1 + 0.5 * static_cast<double>(s) / static_cast<double>(std::max<std::size_t>(n, 1)));
  }
  return writer.insert_tag_links(db);
}

}  // namespace

// Returns each account's total, earliest date and daily sums; result.transactions and
// result.counterparts are set only on success.
std::expected<BalanceAggregate, std::string> insert_rows_parallel(sqlite3* db, const std::vector<ShardDb>& shards,
                                                                  const ShardDb* extra, const InsertInput& input,
                                                                  CommitResult& result, PhaseTimer& timer,
                                                                  const ImportProgressSink& progress) {
  RowWriter writer(input);
  std::size_t n = input.included.size();
  // With shards, one range per shard (rows per shard rounded up); else ranges only to plan in parallel.
  std::vector<RangePlan> ranges = cut_ranges(n, shards.empty() ? import_threads() : shards.size());
  writer.plan(ranges);
  bool with_shards = !shards.empty();
  SqlDone main_rows = with_shards
                          ? insert_through_shards(db, shards, extra, writer, ranges, result, timer, progress)
                          : insert_in_batches(db, writer, ranges, n, progress);
  if (!main_rows) return std::unexpected(main_rows.error());
  // With shards but no extra shard, the tag links go straight into main after every shard is
  // copied.
  if (with_shards && !extra)
    if (auto done = writer.insert_tag_links(db); !done) return std::unexpected(done.error());
  time_phase(timer, result, "insert_rows");
  // Counterparts come either from the extra shard already filled in parallel, or are written into
  // main now.
  if (with_shards && extra) {
    if (auto done = copy_shard_rows(db, extra->alias); !done) return std::unexpected(done.error());
  } else {
    auto counterparts = writer.row_inserts(db);
    if (!counterparts) return std::unexpected(counterparts.error());
    if (auto done = writer.insert_counterparts(*counterparts, ranges); !done) return std::unexpected(done.error());
  }
  // Counts are set only after every write has succeeded.
  result.transactions = n;
  result.counterparts = writer.counterpart_count(ranges);
  return RowWriter::aggregate(ranges);
}
