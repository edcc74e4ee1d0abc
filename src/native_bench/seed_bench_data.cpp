/*
 * Fills a benchmark database with generated books. The fixed account and category come first,
 * then, inside one immediate transaction, twenty payees and n transactions, each followed by its
 * single split. The three statements are prepared once. Values that never change are bound before
 * the loop, and each row rebinds only what varies, so a row costs two steps and its texts are
 * formatted into fixed buffers. Only the part between BEGIN and COMMIT is timed.
 */
#include "native_bench/seed_bench_data.h"

#include <chrono>

#include <fmt/format.h>

#include "base/statement.h"

namespace {

constexpr int kPayees = 20;
// OR IGNORE skips a row that breaks a constraint, such as an id already present, so seeding twice
// leaves these rows as they are.
constexpr const char* kFixedRows =
    "INSERT OR IGNORE INTO accounts (id, name, type, balance_cached) VALUES (1, 'Bench Checking', 'checking', 0); "
    "INSERT OR IGNORE INTO categories (id, name, is_income) VALUES (1, 'Food', 0);";
constexpr const char* kPayee = "INSERT OR IGNORE INTO payees (id, name) VALUES (?,?)";
constexpr const char* kTransaction =
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, "
    "import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kSplit =
    "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) "
    "VALUES (?,?,?,?,?,?,?)";

// Every seventh row, from j = 0, is income of 250000. The others are expenses from -1000 to
// -30999: j = 1 gives -1037, and j = 1000 gives 37000 % 30000 = 7000, so -8000.
std::int64_t amount_of(std::uint64_t j) {
  if (j % 7 == 0) return 250000;
  return -static_cast<std::int64_t>(j * 37 % 30000) - 1000;
}

std::expected<void, std::string> seed_rows(sqlite3* db, std::uint64_t n, const std::string& batch) {
  auto payee = prepare_statement(db, kPayee);
  if (!payee) return std::unexpected(payee.error());
  auto txn = prepare_statement(db, kTransaction);
  if (!txn) return std::unexpected(txn.error());
  auto split = prepare_statement(db, kSplit);
  if (!split) return std::unexpected(split.error());
  for (int k = 1; k <= kPayees; ++k) {
    // Ids 1 to 20 are named Payee0 to Payee19; SQLITE_TRANSIENT copies the name at the bind.
    std::string name = fmt::format("Payee{}", k - 1);
    sqlite3_bind_int64(payee->get(), 1, k);
    sqlite3_bind_text(payee->get(), 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (auto done = step_to_end(db, payee->get()); !done) return done;
  }
  sqlite3_stmt* t = txn->get();
  sqlite3_stmt* s = split->get();
  // Values shared by every row are bound once, since sqlite3_reset keeps bindings: account 1, an
  // empty status, the batch, and category 1 on each split. Parameters never bound (num, memo,
  // fitid and inv_id, and the split's transfer, link and memo) stay NULL.
  sqlite3_bind_int64(t, 2, 1);
  sqlite3_bind_text(t, 8, "", 0, SQLITE_STATIC);
  // Bound without copying; the caller's string lives through the whole call.
  sqlite3_bind_text(t, 12, batch.data(), static_cast<int>(batch.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 3, 1);
  // Both buffers are reused for every row and bound without copying; each is rewritten only after
  // the previous row's step has finished. A date takes 10 characters and a fingerprint at most 23.
  char date[16];
  char fp[32];
  for (std::uint64_t j = 0; j < n; ++j) {
    auto id = static_cast<std::int64_t>(j + 1);
    std::int64_t amount = amount_of(j);
    // Each month has 28 days, so a year is 336 rows and the dates repeat after 20 years (6720
    // rows). For example, j = 400 gives year 2005 + 1, month 14 % 12 + 1 = 3 and day 8 + 1, that
    // is 2006-03-09.
    auto date_end = fmt::format_to(date, "{:04}-{:02}-{:02}", (j / 336) % 20 + 2005, (j / 28) % 12 + 1, j % 28 + 1);
    // "fp-" followed by j, so each row gets its own fingerprint.
    auto fp_end = fmt::format_to(fp, "fp-{}", j);
    sqlite3_bind_int64(t, 1, id);
    sqlite3_bind_text(t, 3, date, static_cast<int>(date_end - date), SQLITE_STATIC);
    sqlite3_bind_int64(t, 5, static_cast<std::int64_t>(j % kPayees + 1));
    sqlite3_bind_int64(t, 7, amount);
    sqlite3_bind_text(t, 11, fp, static_cast<int>(fp_end - fp), SQLITE_STATIC);
    if (auto done = step_to_end(db, t); !done) return done;
    // The split shares the transaction's id, points to it and carries the same amount.
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, id);
    sqlite3_bind_int64(s, 7, amount);
    if (auto done = step_to_end(db, s); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<SeedResult, std::string> seed_bench_data(sqlite3* db, std::uint64_t n, const std::string& batch) {
  if (auto done = run_script(db, kFixedRows); !done) return std::unexpected(done.error());
  auto start = std::chrono::steady_clock::now();
  if (auto done = run_script(db, "BEGIN IMMEDIATE"); !done) return std::unexpected(done.error());
  // On failure the transaction stays open; closing the connection ends it.
  if (auto done = seed_rows(db, n, batch); !done) return std::unexpected(done.error());
  if (auto done = run_script(db, "COMMIT"); !done) return std::unexpected(done.error());
  auto elapsed = std::chrono::steady_clock::now() - start;
  return SeedResult{static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                    n};
}
