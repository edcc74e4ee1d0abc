#include "fast_import/window_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "base/connection.h"
#include "base/statement.h"
#include "fast_import/on_threads.h"

namespace {

constexpr std::string_view kBounds = "SELECT date(?1, '-3 days'), date(?2, '+3 days')";
// Without ORDER BY: SQLite would sort a large window in a temporary B-tree, while the rows
// mostly arrive in id order already. Payee names come from the payees read once (PayeeNames)
// instead of a join on every row.
constexpr std::string_view kAccountWindow =
    "SELECT t.id, t.date, t.amount, t.import_fp, t.payee_id FROM transactions t\n"
    "WHERE t.account_id = ?1 AND t.date BETWEEN ?2 AND ?3 AND t.inv_id IS NULL";
constexpr std::string_view kSlice =
    "SELECT id, date, amount, import_fp, payee_id, account_id FROM transactions WHERE id BETWEEN ?1 AND ?2 AND "
    "inv_id IS NULL";
// Two subqueries: each is then a single step down the table's tree, where one MIN and MAX together scan it.
constexpr std::string_view kIds = "SELECT (SELECT MIN(id) FROM transactions), (SELECT MAX(id) FROM transactions)";
// A scan reads every row of the table; it pays once the windows hold about this share of it.
constexpr std::int64_t kScanShare = 4;
constexpr int kReaderFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;

// A stored fingerprint as its value; only eight lower-case hexadecimal digits can equal a staged one.
std::optional<std::uint32_t> fingerprint_value(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The date of a stored "YYYY-MM-DD" text; none for any other text.
std::optional<PackedDate> canonical_date(std::string_view text) {
  if (text.size() != kDateTextBytes || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  for (std::size_t i = 0, part = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) {
      ++part;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    parts[part] = parts[part] * 10 + (text[i] - '0');
  }
  PackedDate date = pack_date(parts[0], parts[1], parts[2]);
  if (date == 0) return std::nullopt;
  return date;
}

// Reads (id, date, amount, import_fp, payee_id) of the current row into the window.
void read_window_txn_row(sqlite3_stmt* stmt, std::string_view date, ExistingWindow& window) {
  ExistingTxn txn{sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 2), 0, 0, 0, false, false};
  if (auto packed = canonical_date(date))
    txn.date = *packed;
  else
    window.odd_dates.emplace(txn.id, date);
  if (auto fingerprint = fingerprint_value(column_text_view(stmt, 3))) {
    txn.fingerprint = *fingerprint;
    txn.has_fingerprint = true;
  }
  if (sqlite3_column_type(stmt, 4) != SQLITE_NULL) {
    txn.payee_id = sqlite3_column_int64(stmt, 4);
    txn.has_payee = true;
  }
  window.txns.push_back(txn);
}

struct Bounds {
  std::string low;
  std::string high;
};

std::expected<std::vector<Bounds>, std::string> window_bounds(sqlite3* db, const std::vector<WindowRequest>& requests) {
  auto stmt = prepare_statement(db, kBounds);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<Bounds> bounds;
  for (const WindowRequest& request : requests) {
    std::string first = date_text(request.first), last = date_text(request.last);
    sqlite3_bind_text(stmt->get(), 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt->get(), 2, last.data(), static_cast<int>(last.size()), SQLITE_STATIC);
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return std::unexpected(sqlite_error(db));
    bounds.push_back({column_text(stmt->get(), 0), column_text(stmt->get(), 1)});
    sqlite3_reset(stmt->get());
  }
  return bounds;
}

std::expected<std::vector<ExistingWindow>, std::string> read_by_account(sqlite3* db,
                                                                        const std::vector<WindowRequest>& requests,
                                                                        const std::vector<Bounds>& bounds) {
  auto stmt = prepare_statement(db, kAccountWindow);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_stmt* s = stmt->get();
  std::vector<ExistingWindow> windows(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    sqlite3_bind_int64(s, 1, requests[i].account_id);
    sqlite3_bind_text(s, 2, bounds[i].low.data(), static_cast<int>(bounds[i].low.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, bounds[i].high.data(), static_cast<int>(bounds[i].high.size()), SQLITE_STATIC);
    ExistingWindow& window = windows[i];
    window.txns.reserve(requests[i].expected_rows);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) read_window_txn_row(s, column_text_view(s, 1), window);
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
    sqlite3_reset(s);
    auto by_id = [](const ExistingTxn& a, const ExistingTxn& b) { return a.id < b.id; };
    if (!std::is_sorted(window.txns.begin(), window.txns.end(), by_id))
      std::sort(window.txns.begin(), window.txns.end(), by_id);
  }
  return windows;
}

// One slice of a scan: the rows with ids in [first, last] that fall into any window.
class SliceReader {
 public:
  SliceReader(const std::vector<WindowRequest>& requests, const std::vector<Bounds>& bounds)
      : windows(requests.size()), requests_(requests), bounds_(bounds) {}

  std::vector<ExistingWindow> windows;

  std::optional<std::string> read(sqlite3* db, std::int64_t first, std::int64_t last) {
    auto stmt = prepare_statement(db, kSlice);
    if (!stmt) return stmt.error();
    sqlite3_stmt* s = stmt->get();
    sqlite3_bind_int64(s, 1, first);
    sqlite3_bind_int64(s, 2, last);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      std::int64_t account = sqlite3_column_int64(s, 5);
      std::string_view date;
      for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].account_id != account) continue;
        if (date.data() == nullptr) date = column_text_view(s, 1);
        if (date >= bounds_[i].low && date <= bounds_[i].high) read_window_txn_row(s, date, windows[i]);
      }
    }
    if (rc != SQLITE_DONE) return sqlite_error(db);
    return std::nullopt;
  }

 private:
  const std::vector<WindowRequest>& requests_;
  const std::vector<Bounds>& bounds_;
};

// Read-only connections to the caller's data file, one per slice; none when the data file has
// no file of its own or one of them cannot be opened.
std::vector<SqliteHandle> open_readers(sqlite3* db, unsigned count) {
  std::vector<SqliteHandle> readers;
  const char* file = sqlite3_db_filename(db, "main");
  if (file == nullptr || *file == '\0') return readers;
  for (unsigned i = 0; i < count; ++i) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file, &raw, kReaderFlags, nullptr);
    SqliteHandle reader(raw);
    if (rc != SQLITE_OK) return {};
    // Pages are read through a memory map instead of one system call each.
    if (!run_script(raw, "PRAGMA mmap_size = 1073741824")) return {};
    readers.push_back(std::move(reader));
  }
  return readers;
}

// The whole table in id slices, each on its own connection and thread (or on the caller's
// connection alone when readers cannot be had), joined in slice order.
std::expected<std::vector<ExistingWindow>, std::string> read_by_scan(sqlite3* db,
                                                                     const std::vector<WindowRequest>& requests,
                                                                     const std::vector<Bounds>& bounds,
                                                                     std::int64_t min_id, std::int64_t max_id) {
  std::vector<SqliteHandle> readers = open_readers(db, import_threads());
  std::size_t count = std::max<std::size_t>(1, readers.size());
  // Unsigned, so that ids anywhere in the 64-bit range cannot overflow the arithmetic.
  std::uint64_t per = (static_cast<std::uint64_t>(max_id) - static_cast<std::uint64_t>(min_id)) / count;
  auto start_of = [&](std::size_t k) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(min_id) + per * k); };
  std::vector<SliceReader> slices(count, SliceReader(requests, bounds));
  for (SliceReader& slice : slices)
    for (std::size_t i = 0; i < requests.size(); ++i) slice.windows[i].txns.reserve(requests[i].expected_rows / count);
  std::vector<std::optional<std::string>> errors(count);
  on_threads(count, [&](std::size_t k) {
    std::int64_t last = k + 1 == count ? max_id : start_of(k + 1) - 1;
    errors[k] = slices[k].read(readers.empty() ? db : readers[k].get(), start_of(k), last);
  });
  for (const auto& error : errors)
    if (error) return std::unexpected(*error);
  std::vector<ExistingWindow> windows(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::size_t total = 0;
    for (const SliceReader& slice : slices) total += slice.windows[i].txns.size();
    windows[i].txns.reserve(total);
    for (SliceReader& slice : slices) {
      auto& part = slice.windows[i];
      windows[i].txns.insert(windows[i].txns.end(), part.txns.begin(), part.txns.end());
      windows[i].odd_dates.merge(part.odd_dates);
      std::vector<ExistingTxn>().swap(part.txns);
    }
  }
  return windows;
}

}  // namespace

std::expected<std::vector<ExistingWindow>, std::string> read_existing_windows(
    sqlite3* db, const std::vector<WindowRequest>& requests) {
  if (requests.empty()) return std::vector<ExistingWindow>{};
  auto bounds = window_bounds(db, requests);
  if (!bounds) return std::unexpected(bounds.error());
  std::int64_t min_id = 0, max_id = 0;
  {
    auto stmt = prepare_statement(db, kIds);
    if (!stmt) return std::unexpected(stmt.error());
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return std::unexpected(sqlite_error(db));
    if (sqlite3_column_type(stmt->get(), 0) == SQLITE_NULL) return std::vector<ExistingWindow>(requests.size());
    min_id = sqlite3_column_int64(stmt->get(), 0);
    max_id = sqlite3_column_int64(stmt->get(), 1);
  }
  std::size_t expected = 0;
  for (const WindowRequest& request : requests) expected += request.expected_rows;
  // A transaction the caller has open holds changes that other connections do not see.
  bool own_transaction = sqlite3_get_autocommit(db) == 0;
  auto span = static_cast<std::uint64_t>(max_id) - static_cast<std::uint64_t>(min_id);
  if (!own_transaction && static_cast<std::uint64_t>(expected) * kScanShare >= span)
    return read_by_scan(db, requests, *bounds, min_id, max_id);
  return read_by_account(db, requests, *bounds);
}
