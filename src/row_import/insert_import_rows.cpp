/*
 * Inserts an import payload into six tables in a fixed order: payees, tags, transactions, splits,
 * tag links, then investment entries. Each list goes through insert_all, which prepares its
 * statement once and binds each row with a fresh Binder. The first failure, whether a refused bind
 * or a failed step, ends the import and its message is returned. No BEGIN or COMMIT is issued
 * here. On success the count is transactions plus investment entries.
 */
#include "row_import/insert_import_rows.h"

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/statement.h"

namespace {

constexpr std::string_view kPayees = "INSERT INTO payees (id, name) VALUES (?,?)";
constexpr std::string_view kTags = "INSERT INTO tags (id, name) VALUES (?,?)";
constexpr std::string_view kTransactions =
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch)\n"
    "                 VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr std::string_view kSplits =
    "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount)\n"
    "                 VALUES (?,?,?,?,?,?,?)";
constexpr std::string_view kTxnTags = "INSERT INTO txn_tags (txn_id, tag_id) VALUES (?,?)";
constexpr std::string_view kInvTxns =
    "INSERT INTO inv_txns (id, account_id, date, action, security_id, qty, price, amount, fee, category_id, memo, fitid, import_fp, import_batch)\n"
    "                 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Binds the values to the parameters 1, 2, … in order; the texts live as long as the payload. A
// text longer than the connection allows is refused rather than left NULL, and the refusal kept:
// the connection's own last error is cleared by the binds after it.
class Binder {
 public:
  explicit Binder(sqlite3_stmt* stmt) : stmt_(stmt) {}

  template <class... Values>
  void all(const Values&... values) {
    (one(values), ...);
  }
  bool bound() const { return rc_ == SQLITE_OK; }

  // Why the row could not be bound, in words naming what it is (a "transaction", say).
  std::string refusal(sqlite3* db, std::string_view noun) const {
    // Any other failure is described by sqlite3_errstr from the kept code, not by the connection's
    // current message.
    if (rc_ != SQLITE_TOOBIG) return sqlite3_errstr(rc_);
    constexpr double kMiB = 1 << 20;
    // Passing -1 to sqlite3_limit reads the limit without changing it. A refused 3,145,728-byte
    // text shows as "3.0 MiB", and a 1,000,000,000-byte limit shifted right by 20 shows as 953.
    return fmt::format("An imported {} holds a text of {:.1f} MiB, more than the {} MiB one value may hold", noun,
                       static_cast<double>(refused_bytes_) / kMiB, sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) >> 20);
  }

 private:
  void one(std::int64_t v) { keep(sqlite3_bind_int64(stmt_, ++at_, v)); }
  void one(double v) { keep(sqlite3_bind_double(stmt_, ++at_, v)); }
  void one(const std::string& v) {
    // SQLITE_STATIC leaves the text in the payload, which outlives the step. Its size is kept for
    // the refusal message.
    keep(sqlite3_bind_text64(stmt_, ++at_, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8), v.size());
  }
  template <class T>
  void one(const std::optional<T>& v) {
    // An empty optional binds NULL; otherwise the overload for its value type runs.
    if (v) one(*v);
    else keep(sqlite3_bind_null(stmt_, ++at_));
  }
  void keep(int rc, std::size_t bytes = 0) {
    // Later binds still run and advance the position, but only the first failure and its size are
    // kept.
    if (rc_ != SQLITE_OK) return;
    rc_ = rc;
    refused_bytes_ = bytes;
  }

  sqlite3_stmt* stmt_;
  int at_ = 0;
  int rc_ = SQLITE_OK;
  std::size_t refused_bytes_ = 0;
};

// Runs the statement once per row; `bind` puts the row's fields in column order. `noun` names a row
// in a refusal.
template <class Row, class Bind>
SqlDone insert_all(sqlite3* db, std::string_view sql, std::string_view noun, const std::vector<Row>& rows, Bind bind) {
  // A list with no rows still prepares its statement.
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  for (const Row& row : rows) {
    Binder binder(stmt->get());
    bind(binder, row);
    if (!binder.bound()) return std::unexpected(binder.refusal(db, noun));
    if (auto done = step_to_end(db, stmt->get()); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<std::int64_t, std::string> insert_import_rows(sqlite3* db, const ImportPayload& p) {
  // Payees and tags come before the transactions that carry their ids, and splits and tag links
  // come after the transactions they name. Each step runs only if every earlier one succeeded.
  SqlDone done = insert_all(db, kPayees, "payee", p.payees, [](Binder& b, const ImportPayee& r) { b.all(r.id, r.name); });
  if (done) done = insert_all(db, kTags, "tag", p.tags, [](Binder& b, const ImportTag& r) { b.all(r.id, r.name); });
  if (done)
    done = insert_all(db, kTransactions, "transaction", p.transactions, [](Binder& b, const ImportTxn& r) {
      b.all(r.id, r.account_id, r.date, r.num, r.payee_id, r.memo, r.amount, r.status, r.fitid, r.inv_id, r.import_fp,
            r.import_batch);
    });
  if (done)
    done = insert_all(db, kSplits, "split", p.splits, [](Binder& b, const ImportSplit& r) {
      b.all(r.id, r.txn_id, r.category_id, r.transfer_account_id, r.link_split_id, r.memo, r.amount);
    });
  if (done) done = insert_all(db, kTxnTags, "tag link", p.txn_tags, [](Binder& b, const ImportTxnTag& r) { b.all(r.txn_id, r.tag_id); });
  if (done)
    done = insert_all(db, kInvTxns, "investment entry", p.inv_txns, [](Binder& b, const ImportInv& r) {
      b.all(r.id, r.account_id, r.date, r.action, r.security_id, r.qty, r.price, r.amount, r.fee, r.category_id, r.memo,
            r.fitid, r.import_fp, r.import_batch);
    });
  if (!done) return std::unexpected(done.error());
  // Three transactions and two investment entries return 5; payees, tags, splits and tag links are
  // not counted.
  return static_cast<std::int64_t>(p.transactions.size() + p.inv_txns.size());
}
