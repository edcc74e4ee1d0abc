#include "row_import/insert_import_rows.h"

#include <optional>
#include <string_view>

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
// text longer than the connection allows is refused rather than left NULL.
class Binder {
 public:
  explicit Binder(sqlite3_stmt* stmt) : stmt_(stmt) {}

  template <class... Values>
  void all(const Values&... values) {
    (one(values), ...);
  }
  bool bound() const { return rc_ == SQLITE_OK; }

 private:
  void one(std::int64_t v) { keep(sqlite3_bind_int64(stmt_, ++at_, v)); }
  void one(double v) { keep(sqlite3_bind_double(stmt_, ++at_, v)); }
  void one(const std::string& v) {
    keep(sqlite3_bind_text64(stmt_, ++at_, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8));
  }
  template <class T>
  void one(const std::optional<T>& v) {
    if (v) one(*v);
    else keep(sqlite3_bind_null(stmt_, ++at_));
  }
  void keep(int rc) {
    if (rc_ == SQLITE_OK) rc_ = rc;
  }

  sqlite3_stmt* stmt_;
  int at_ = 0;
  int rc_ = SQLITE_OK;
};

// Runs the statement once per row; `bind` puts the row's fields in column order.
template <class Row, class Bind>
SqlDone insert_all(sqlite3* db, std::string_view sql, const std::vector<Row>& rows, Bind bind) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  for (const Row& row : rows) {
    Binder binder(stmt->get());
    bind(binder, row);
    if (!binder.bound()) return std::unexpected(sqlite_error(db));
    if (auto done = step_to_end(db, stmt->get()); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<std::int64_t, std::string> insert_import_rows(sqlite3* db, const ImportPayload& p) {
  SqlDone done = insert_all(db, kPayees, p.payees, [](Binder& b, const ImportPayee& r) { b.all(r.id, r.name); });
  if (done) done = insert_all(db, kTags, p.tags, [](Binder& b, const ImportTag& r) { b.all(r.id, r.name); });
  if (done)
    done = insert_all(db, kTransactions, p.transactions, [](Binder& b, const ImportTxn& r) {
      b.all(r.id, r.account_id, r.date, r.num, r.payee_id, r.memo, r.amount, r.status, r.fitid, r.inv_id, r.import_fp,
            r.import_batch);
    });
  if (done)
    done = insert_all(db, kSplits, p.splits, [](Binder& b, const ImportSplit& r) {
      b.all(r.id, r.txn_id, r.category_id, r.transfer_account_id, r.link_split_id, r.memo, r.amount);
    });
  if (done) done = insert_all(db, kTxnTags, p.txn_tags, [](Binder& b, const ImportTxnTag& r) { b.all(r.txn_id, r.tag_id); });
  if (done)
    done = insert_all(db, kInvTxns, p.inv_txns, [](Binder& b, const ImportInv& r) {
      b.all(r.id, r.account_id, r.date, r.action, r.security_id, r.qty, r.price, r.amount, r.fee, r.category_id, r.memo,
            r.fitid, r.import_fp, r.import_batch);
    });
  if (!done) return std::unexpected(done.error());
  return static_cast<std::int64_t>(p.transactions.size() + p.inv_txns.size());
}
