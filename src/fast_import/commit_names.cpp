/*
 * Maps every name the included staged rows use (payees, category paths, transfer accounts, tags)
 * and the file's own accounts and categories to row ids, inserting the ones that are missing. The
 * result is a ResolvedNames that the later writes read from. The included positions are cut into
 * one chunk per import thread, and each chunk collects its distinct names in parallel.
 * NameResolver then resolves them on the calling thread, chunk by chunk in chunk order, after it
 * has loaded the existing names and created the file's accounts and category list. Currencies and
 * FX rates are read last, once every account exists.
 */
#include "fast_import/commit_names.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/ascii_case.h"
#include "base/name_index.h"
#include "base/name_key.h"
#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/on_threads.h"
#include "fast_import/text_space.h"

namespace {

constexpr std::string_view kTransferAccountType = "checking";

using Chunk = std::span<const std::size_t>;

// The chunk size is the ceiling of rows over threads and at least 1. Example: 10 positions on 4
// threads give chunks of 3, 3, 3 and 1. An empty list gives no chunks. The spans point into
// `included`, so it must outlive them.
std::vector<Chunk> cut_chunks(const std::vector<std::size_t>& included) {
  std::size_t threads = import_threads();
  std::size_t size = std::max<std::size_t>(1, (included.size() + threads - 1) / threads);
  std::vector<Chunk> chunks;
  for (std::size_t start = 0; start < included.size(); start += size)
    chunks.emplace_back(included.data() + start, std::min(size, included.size() - start));
  return chunks;
}

// Runs work(i) for every chunk on a thread of its own and gives the results in chunk order.
template <class Work>
auto per_chunk(std::size_t chunks, Work work) {
  // The results vector is sized before the threads start, so each thread writes only its own slot.
  std::vector<decltype(work(std::size_t{0}))> results(chunks);
  on_threads(chunks, [&](std::size_t i) { results[i] = work(i); });
  return results;
}

// Names in first-seen order, each once.
class NameList {
 public:
  // The set and the list hold views into the staged text, and names are compared byte for byte.
  // Differently spelled forms are listed separately, each once.
  void add(std::string_view name) {
    if (seen_.insert(name).second) names_.push_back(name);
  }
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  std::unordered_set<std::string_view> seen_;
  std::vector<std::string_view> names_;
};

struct ChunkNames {
  NameList payees, categories, transfers, tags;
};

// Each chunk reads only the staged rows. A line with a transfer contributes a transfer name unless
// its row is an opening balance, which resolve_line points at the row's own account. Otherwise the
// line's category counts. A split row uses its split lines in place of its own category and
// transfer.
ChunkNames name_worker(const StagedRows& rows, Chunk chunk) {
  ChunkNames out;
  auto add_line = [&](TextRef category, TextRef transfer, bool opening) {
    if (!transfer.present()) {
      if (category.present()) out.categories.add(rows.view(category));
    } else if (!opening) {
      out.transfers.add(rows.view(transfer));
    }
  };
  for (std::size_t pos : chunk) {
    const StagedRow& row = rows[pos];
    if (row.payee.present()) out.payees.add(rows.view(row.payee));
    if (row.split_count == 0)
      add_line(row.category, row.transfer, row.opening_balance);
    else
      for (const StagedSplit& split : rows.splits_of(row)) add_line(split.category, split.transfer, row.opening_balance);
    for (TextRef tag : rows.tags_of(row)) out.tags.add(rows.view(tag));
  }
  return out;
}

// This compares character ranges directly, so the test does not depend on the locale.
bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A top-level piece that names income, read as the page reads a new category's kind: one of its
// words alone or followed by a character that is neither "_" nor an ASCII letter or digit.
bool names_income(std::string_view first_piece) {
  // Examples: "Salary" and "Income Tax" count as income ("income" followed by a space); "Incomes"
  // and "income_x" do not.
  std::string lower = ascii_lower(first_piece);
  for (std::string_view word : {"income", "salary", "wages", "paycheck", "interest income", "dividend income", "bonus"}) {
    if (!std::string_view(lower).starts_with(word)) continue;
    if (lower.size() == word.size()) return true;
    char next = lower[word.size()];
    if (next != '_' && !is_ascii_alnum(next)) return true;
  }
  return false;
}

// Example: " Food : : Groceries " gives "Food" and "Groceries", because empty pieces are dropped.
// Both "" and ":" give no pieces.
std::vector<std::string_view> path_pieces(std::string_view path) {
  std::vector<std::string_view> pieces;
  for (;;) {
    auto colon = path.find(':');
    std::string_view piece = trim(path.substr(0, colon));
    if (!piece.empty()) pieces.push_back(piece);
    if (colon == std::string_view::npos) return pieces;
    path.remove_prefix(colon + 1);
  }
}

// is_income is what a new child category inherits while a path is walked.
struct CategoryEntry {
  std::int64_t id;
  bool is_income;
};

// The database side of resolution: the name maps, the insert statements, the resolved names.
class NameResolver {
 public:
  NameResolver(sqlite3* db, CommitResult& result) : db_(db), result_(result) {}

  // Each insert statement is prepared once and reused through step_insert, which clears its
  // bindings. The existing names are loaded only after all four statements are ready.
  SqlDone prepare() {
    for (auto [stmt, sql] : {std::pair{&insert_account_, "INSERT INTO accounts (name, type) VALUES (?, ?)"},
                             std::pair{&insert_category_, "INSERT INTO categories (name, parent_id, is_income) VALUES (?,?,?)"},
                             std::pair{&insert_payee_, "INSERT INTO payees (name) VALUES (?)"},
                             std::pair{&insert_tag_, "INSERT INTO tags (name) VALUES (?)"}}) {
      auto prepared = prepare_statement(db_, sql);
      if (!prepared) return std::unexpected(prepared.error());
      *stmt = std::move(*prepared);
    }
    if (auto done = load_accounts(); !done) return done;
    if (auto done = load_categories(); !done) return done;
    if (auto done = load_name_ids("payees", payees_); !done) return done;
    return load_name_ids("tags", tags_);
  }

  std::expected<std::vector<std::int64_t>, std::string> file_accounts(const std::vector<StageAccount>& accounts) {
    std::vector<std::int64_t> ids;
    for (const StageAccount& account : accounts) {
      // The page may have deleted the account since staging; its rows must not point at nothing.
      if (account.existing_id && existing_ids_.contains(*account.existing_id)) {
        ids.push_back(*account.existing_id);
        continue;
      }
      // Without a surviving id, the account is found by name or inserted with its staged type. The
      // trimmed name is what gets stored.
      const std::int64_t* found = accounts_.find(account.name);
      auto id = found ? *found : insert_account(trim(account.name), account.ty);
      if (!id) return std::unexpected(id.error());
      // The file's transfers to this account go where it goes, whatever their spelling.
      file_accounts_.try_emplace(name_key(account.name), *id);
      ids.push_back(*id);
    }
    return ids;
  }

  std::expected<std::optional<std::int64_t>, std::string> get_or_create_category(std::string_view path,
                                                                                 std::optional<bool> income) {
    // Only an inferred kind is served from the cache. A call with an explicit kind still walks the
    // path, so any pieces it creates take that kind.
    if (!income)
      if (auto it = paths_.find(std::string(path)); it != paths_.end()) return it->second;
    auto pieces = path_pieces(path);
    if (pieces.empty()) return std::optional<std::int64_t>();
    bool is_income = income ? *income : names_income(pieces.front());
    // A parent of 0 is the top level, matching the COALESCE in load_categories.
    std::int64_t parent = 0;
    for (std::string_view piece : pieces) {
      NameIndex<CategoryEntry>& siblings = categories_[parent];
      if (const CategoryEntry* found = siblings.find(piece)) {
        parent = found->id;
        // An existing piece passes its own kind down. Example: if "Salary" already exists as
        // non-income, a new "Salary:Bonus" is created as non-income too.
        is_income = found->is_income;
        continue;
      }
      sqlite3_stmt* stmt = insert_category_.get();
      // The NFC form is stored and indexed, so later paths in this import find the new piece.
      const std::string stored = nfc_text(piece);
      sqlite3_bind_text(stmt, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
      if (parent == 0)
        sqlite3_bind_null(stmt, 2);
      else
        sqlite3_bind_int64(stmt, 2, parent);
      sqlite3_bind_int(stmt, 3, is_income ? 1 : 0);
      auto id = step_insert(stmt);
      if (!id) return std::unexpected(id.error());
      siblings.add(stored, CategoryEntry{*id, is_income});
      parent = *id;
    }
    // The path is cached under its exact text. An empty path returns no id above and is never
    // cached.
    paths_[std::string(path)] = parent;
    return parent;
  }

  // Resolves each name of the chunk not resolved before, kind by kind.
  SqlDone resolve_chunk(const ChunkNames& names) {
    // Kinds are resolved in the order payees, categories, transfers, tags within each chunk, so
    // new ids follow chunk order and then kind. A name already resolved by an earlier chunk is
    // skipped.
    for (std::string_view name : names.payees.names()) {
      if (payee_ids.contains(name)) continue;
      // A payee or tag that is empty after trimming maps to no id rather than to a row.
      auto id = named_id(trim(name), payees_, insert_payee_);
      if (!id) return std::unexpected(id.error());
      payee_ids.emplace(name, *id);
    }
    for (std::string_view path : names.categories.names()) {
      if (category_ids.contains(path)) continue;
      auto id = get_or_create_category(path, std::nullopt);
      if (!id) return std::unexpected(id.error());
      category_ids.emplace(path, *id);
    }
    for (std::string_view name : names.transfers.names()) {
      if (transfer_ids.contains(name)) continue;
      auto id = get_or_create_id(name);
      if (!id) return std::unexpected(id.error());
      transfer_ids.emplace(name, *id);
    }
    for (std::string_view name : names.tags.names()) {
      if (tag_ids.contains(name)) continue;
      auto id = named_id(trim(name), tags_, insert_tag_);
      if (!id) return std::unexpected(id.error());
      tag_ids.emplace(name, *id);
    }
    return {};
  }

  // Every account's currency with its minor digits, read once all accounts exist.
  std::expected<std::unordered_map<std::int64_t, AccountMoney>, std::string> account_money() {
    auto stmt = prepare_statement(db_, "SELECT id, currency FROM accounts");
    if (!stmt) return std::unexpected(stmt.error());
    std::unordered_map<std::int64_t, AccountMoney> money;
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
      std::string currency = column_text(stmt->get(), 1);
      // Each account's minor digits come from its currency through currency_digits.
      int digits = currency_digits(currency);
      money.emplace(sqlite3_column_int64(stmt->get(), 0), AccountMoney{std::move(currency), digits});
    }
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db_));
    return money;
  }

  // Resolved names, keyed by the names as the staged rows hold them.
  std::unordered_map<std::string_view, std::optional<std::int64_t>> payee_ids, category_ids, tag_ids;
  std::unordered_map<std::string_view, std::int64_t> transfer_ids;

 private:
  // The maps of names already in the books: of several rows with one key, the first stored (the
  // lowest id) is the one a name finds.
  SqlDone load_accounts() {
    auto stmt = prepare_statement(db_, "SELECT id, name FROM accounts ORDER BY id");
    if (!stmt) return std::unexpected(stmt.error());
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
      std::int64_t id = sqlite3_column_int64(stmt->get(), 0);
      accounts_.add(column_text(stmt->get(), 1), id);
      // The account ids that exist now let file_accounts pass over staged ids whose accounts are
      // gone.
      existing_ids_.insert(id);
    }
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db_));
    return {};
  }

  SqlDone load_categories() {
    auto stmt = prepare_statement(db_, "SELECT id, COALESCE(parent_id, 0), name, is_income FROM categories ORDER BY id");
    if (!stmt) return std::unexpected(stmt.error());
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
      sqlite3_stmt* row = stmt->get();
      categories_[sqlite3_column_int64(row, 1)].add(
          column_text(row, 2), CategoryEntry{sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 3) != 0});
    }
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db_));
    return {};
  }

  SqlDone load_name_ids(std::string_view table, NameIndex<std::int64_t>& names) {
    // The table name is joined into the SQL text and is given only as a literal by prepare.
    auto stmt = prepare_statement(db_, std::string("SELECT id, name FROM ") + std::string(table) + " ORDER BY rowid");
    if (!stmt) return std::unexpected(stmt.error());
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW)
      names.add(column_text(stmt->get(), 1), sqlite3_column_int64(stmt->get(), 0));
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db_));
    return {};
  }

  std::expected<std::int64_t, std::string> step_insert(sqlite3_stmt* stmt) {
    // The bindings are cleared whether or not the step succeeds, so the next use of this statement
    // starts from none.
    auto done = step_to_end(db_, stmt);
    sqlite3_clear_bindings(stmt);
    if (!done) return std::unexpected(done.error());
    return sqlite3_last_insert_rowid(db_);
  }

  std::expected<std::int64_t, std::string> insert_account(std::string_view name, std::string_view type) {
    sqlite3_stmt* stmt = insert_account_.get();
    const std::string stored = nfc_text(name);
    sqlite3_bind_text(stmt, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
    auto id = step_insert(stmt);
    if (!id) return id;
    // The index gets the stored NFC form, as in the other inserts. Every account created, whether
    // a file account or a transfer target, is counted.
    accounts_.add(stored, *id);
    ++result_.accounts_created;
    return id;
  }

  std::expected<std::int64_t, std::string> get_or_create_id(std::string_view name) {
    // An account is chosen by precedence: first a file account with the same name_key, then an
    // existing account found by name, and only then a new account of kKTransferAccountType.
    if (auto it = file_accounts_.find(name_key(name)); it != file_accounts_.end()) return it->second;
    if (const std::int64_t* found = accounts_.find(name)) return *found;
    return insert_account(name, kTransferAccountType);
  }

  // A trimmed payee or tag name: none when empty, else the existing id or a new row.
  std::expected<std::optional<std::int64_t>, std::string> named_id(std::string_view name,
                                                                   NameIndex<std::int64_t>& names, Statement& insert) {
    if (name.empty()) return std::optional<std::int64_t>();
    if (const std::int64_t* found = names.find(name)) return *found;
    const std::string stored = nfc_text(name);
    sqlite3_bind_text(insert.get(), 1, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    auto id = step_insert(insert.get());
    if (!id) return std::unexpected(id.error());
    names.add(stored, *id);
    return *id;
  }

  sqlite3* db_;
  CommitResult& result_;
  Statement insert_account_, insert_category_, insert_payee_, insert_tag_;
  NameIndex<std::int64_t> accounts_;
  // The accounts of the file by their names' keys, as the file names each one alike.
  std::unordered_map<std::string, std::int64_t> file_accounts_;
  std::unordered_set<std::int64_t> existing_ids_;
  // The categories of each parent (0 for the top level).
  std::unordered_map<std::int64_t, NameIndex<CategoryEntry>> categories_;
  std::unordered_map<std::string, std::int64_t> paths_;
  NameIndex<std::int64_t> payees_, tags_;
};

}  // namespace

const AccountMoney& ResolvedNames::money_of(std::int64_t account_id) const {
  // An account missing from the map gets a default-built AccountMoney, which lives as long as the
  // program.
  static const AccountMoney unknown;
  auto it = money_.find(account_id);
  return it == money_.end() ? unknown : it->second;
}

std::optional<std::int64_t> ResolvedNames::payee_id(const StagedRows& rows, const StagedRow& row) const {
  if (!row.payee.present()) return std::nullopt;
  // at() expects every included row's payee to have been resolved, which resolve_chunk does for
  // each payee that name_worker collects.
  return payee_ids_.at(rows.view(row.payee));
}

std::optional<std::int64_t> ResolvedNames::counter_payee_id(const StagedRows& rows, const StagedRow& row,
                                                            std::size_t line) const {
  // The row's index comes from its address, so `row` must be an element of rows.list. Without a
  // recorded payee for the other side, the row's own payee is used.
  std::size_t index = static_cast<std::size_t>(&row - rows.list.data());
  const TextRef* other = found(staged_->counter_payees, transfer_line_key(index, line));
  return other ? payee_ids_.at(rows.view(*other)) : payee_id(rows, row);
}

ResolvedLine ResolvedNames::resolve_line(const StagedRows& rows, TextRef category, TextRef transfer,
                                         std::int64_t hundredths, const StagedRow& row, std::int64_t own,
                                         const AccountMoney& own_money, std::uint64_t key) const {
  ResolvedLine line;
  // The hundredths from staging are rescaled to the minor digits of the account's own currency.
  line.amount = hundredths_in_digits(hundredths, own_money.digits);
  if (transfer.present()) {
    line.is_transfer = true;
    line.transfer_account_id = row.opening_balance ? own : transfer_ids_.at(rows.view(transfer));
    const AccountMoney& other = money_of(line.transfer_account_id);
    const std::int64_t* counter_hundredths = found(staged_->counter_amounts, key);
    line.counter_amount = counter_hundredths ? hundredths_in_digits(*counter_hundredths, other.digits)
                                             : fx_->convert(-line.amount, own_money.currency, other.currency, row.date);
    // Linked only while the person keeps both rows; else this line writes the other side itself.
    const std::uint64_t* linked = found(staged_->linked_lines, key);
    if (linked && rows[line_key_row(*linked)].include) line.linked_to = *linked;
  } else if (category.present()) {
    // A line with neither a transfer nor a category is returned with only its amount set.
    line.category_id = category_ids_.at(rows.view(category));
  }
  return line;
}

void ResolvedNames::tag_ids(const StagedRows& rows, const StagedRow& row, std::vector<std::int64_t>& out) const {
  // The output is cleared so the caller can reuse one buffer. Tags without an id are skipped, and
  // a tag id appears only once even if several spellings map to it.
  out.clear();
  for (TextRef tag : rows.tags_of(row)) {
    auto id = tag_ids_.at(rows.view(tag));
    if (id && std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
  }
}

std::expected<ResolvedNames, std::string> resolve_names(sqlite3* db, const StagedImport& staged,
                                                        const std::vector<std::size_t>& included, CommitResult& result) {
  NameResolver names(db, result);
  if (auto prepared = names.prepare(); !prepared) return std::unexpected(prepared.error());
  ResolvedNames out;
  auto account_ids = names.file_accounts(staged.accounts);
  if (!account_ids) return std::unexpected(account_ids.error());
  out.account_ids = std::move(*account_ids);
  // The file's category list is created with its explicit kinds before any row name is resolved,
  // so rows naming the same path reuse these rows.
  for (const QifCategoryEntry& category : staged.categories)
    if (auto id = names.get_or_create_category(category.name, category.is_income); !id)
      return std::unexpected(id.error());

  auto chunks = cut_chunks(included);
  // Only the scan runs in parallel; all inserts run on this thread, on the one connection.
  auto chunk_names = per_chunk(chunks.size(), [&](std::size_t i) { return name_worker(staged.rows, chunks[i]); });
  for (const ChunkNames& chunk : chunk_names)
    if (auto done = names.resolve_chunk(chunk); !done) return std::unexpected(done.error());
  // In file order, so that new payees get their ids as on every other run.
  std::vector<std::pair<std::uint64_t, TextRef>> counter_payees(staged.counter_payees.begin(), staged.counter_payees.end());
  std::ranges::sort(counter_payees, {}, &std::pair<std::uint64_t, TextRef>::first);
  ChunkNames other_sides;
  for (const auto& [key, payee] : counter_payees)
    if (staged.rows[line_key_row(key)].include) other_sides.payees.add(staged.rows.view(payee));
  if (auto done = names.resolve_chunk(other_sides); !done) return std::unexpected(done.error());

  auto money = names.account_money();
  if (!money) return std::unexpected(money.error());
  auto fx = FxRates::read(db);
  if (!fx) return std::unexpected(fx.error());
  out.payee_ids_ = std::move(names.payee_ids);
  out.category_ids_ = std::move(names.category_ids);
  out.tag_ids_ = std::move(names.tag_ids);
  out.transfer_ids_ = std::move(names.transfer_ids);
  out.money_ = std::move(*money);
  out.fx_ = std::move(*fx);
  out.staged_ = &staged;
  // own_money_ follows account_ids index by index.
  for (std::int64_t id : out.account_ids) out.own_money_.push_back(out.money_of(id));
  return out;
}
