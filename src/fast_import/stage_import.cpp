/*
 * Stages a parsed QIF file against the books without writing anything. It matches the file's
 * accounts with stored ones by name, loads import rules and exchange rates, fingerprints the rows,
 * leaves out investment accounts and applies the rules. For accounts that already exist it then
 * reads a duplicate window and the booked transfers near the rows' dates, and looks up fingerprint
 * matches on parallel threads. Classifier then checks each row in file order and hands it to
 * TransferPairing. Pairing and mirror warnings follow once every row is classified, and the
 * summary counts statuses and times each phase.
 */
#include "fast_import/stage_import.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "base/name_index.h"
#include "base/name_key.h"
#include "base/statement.h"
#include "fast_import/booked_mirrors.h"
#include "fast_import/booked_transfer_lines.h"
#include "fast_import/duplicate_window.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/import_rules.h"
#include "fast_import/left_out_accounts.h"
#include "fast_import/on_threads.h"
#include "fast_import/transfer_pairing.h"
#include "fast_import/unicode_lower.h"

namespace {

using Clock = std::chrono::steady_clock;

// Name given to a file account that has none of its own; it is then matched against stored
// accounts like any other name.
constexpr std::string_view kUnnamedAccount = "Imported";
// Type for a new account when the file gives none.
constexpr std::string_view kDefaultAccountType = "checking";

using ExistingAccount = BookAccount;

// Column order follows the SELECT in existing_accounts: id, name, currency.
ExistingAccount read_account_row(sqlite3_stmt* stmt) {
  return ExistingAccount{sqlite3_column_int64(stmt, 0), column_text(stmt, 1), column_text(stmt, 2)};
}

// The accounts of the books, first stored first: found by name as names are found, and by the keys
// of their names (the first stored of a key) where lines of the file are compared with them.
struct ExistingAccounts {
  NameIndex<ExistingAccount> by_name;
  std::unordered_map<std::string, ExistingAccount> by_key;
};

// Reads every stored account in id order. by_name receives each one. by_key keeps the first
// account per name key, because try_emplace ignores later ones, so two accounts whose names share
// a key resolve to the lower id.
std::expected<ExistingAccounts, std::string> existing_accounts(sqlite3* db) {
  auto stmt = prepare_statement(db, "SELECT id, name, currency FROM accounts ORDER BY id");
  if (!stmt) return std::unexpected(stmt.error());
  ExistingAccounts existing;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    ExistingAccount account = read_account_row(stmt->get());
    existing.by_name.add(account.name, account);
    existing.by_key.try_emplace(name_key(account.name), std::move(account));
  }
  // Any step that stops with something other than SQLITE_DONE fails the whole read, even after
  // some rows were read.
  if (rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return existing;
}

// Builds one StageAccount per file account, with idx set to its position, so a row's account field
// indexes staged.accounts. A matched account takes the stored id and the stored spelling of the
// name. An unmatched one keeps the NFC form of the file's name and the file's type or the default.
std::vector<StageAccount> match_accounts(const std::vector<QifAccountEntry>& parsed,
                                         const NameIndex<ExistingAccount>& existing) {
  std::vector<StageAccount> accounts;
  accounts.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    // A new account is made, and named in the fingerprints, in the form names are stored in.
    std::string name = nfc_text(parsed[i].name.value_or(std::string(kUnnamedAccount)));
    StageAccount account{std::nullopt, name, parsed[i].type.value_or(std::string(kDefaultAccountType)), i,
                         parsed[i].rows};
    if (const ExistingAccount* found = existing.find(name)) {
      account.existing_id = found->id;
      account.name = found->name;
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

// Classification of the rows in file order: duplicates against each account's window, with the
// transfer lines of every row handed to the pairing once the row is checked.
class Classifier {
 public:
  // pending_ gets one list per account, indexed like windows_. The four fixed notes are added to
  // the import text once, and every row that needs one shares the same TextRef.
  Classifier(StagedRows& rows, std::vector<std::optional<DuplicateWindow>>& windows,
             const std::vector<std::optional<BookedTransfers>>& booked, const std::vector<std::uint8_t>& rule_matched,
             const std::vector<std::uint32_t>& fingerprint_matches, TransferPairing& pairing)
      : rows_(rows),
        windows_(windows),
        booked_(booked),
        rule_matched_(rule_matched),
        fingerprint_matches_(fingerprint_matches),
        pairing_(pairing),
        pending_(windows.size()) {
    same_fingerprint_ = rows_.text.add("Same import fingerprint");
    same_day_ = rows_.text.add("Same date, amount and payee");
    by_rule_ = rows_.text.add("Categorised by a rule");
    unreadable_ = rows_.text.add("Amount could not be read: tick the row to import it as 0.00");
  }

  // Only rows of accounts with a window are checked for duplicates. Every row still gets its
  // fallback note and goes to the pairing right after its own check, so the pairing sees rows in
  // file order.
  void classify(std::size_t i) {
    StagedRow& row = rows_[i];
    if (auto& window = windows_[row.account]) {
      std::uint32_t by_fingerprint = fingerprint_matches_[i];
      std::optional<BookedTransfers::Dropped> dropped;
      // The booked transfers may already account for some or all of this row's transfer lines;
      // `dropped` says which.
      if (const auto& booked = booked_[row.account]) dropped = booked->drop_lines(rows_, row, *window);
      if (dropped) {
        row.note = rows_.text.add(dropped->note);
        // Without the lines it dropped the row has another amount.
        if (!dropped->every_line) by_fingerprint = window->fingerprint_match(row);
      }
      // Matched fingerprints were looked up ahead; only the other checks are timed here.
      auto start = by_fingerprint ? Clock::time_point{} : Clock::now();
      // A row whose transfer lines are all booked already is a duplicate outright and skips the
      // window. Otherwise a window match unticks the row: a near-day match makes it possible, and
      // any other kind makes it a duplicate.
      if (dropped && dropped->every_line) {
        row.status = RowStatus::duplicate;
        row.include = false;
      } else if (auto m = window->match(rows_, row, by_fingerprint)) {
        row.status = m->kind == DuplicateKind::near_day ? RowStatus::possible : RowStatus::duplicate;
        row.note = m->kind == DuplicateKind::same_fingerprint ? same_fingerprint_
                   : m->kind == DuplicateKind::same_day       ? same_day_
                                                              : rows_.text.add(m->looks_like);
        row.include = false;
      }
      // The timer was started only when no fingerprint match was known, so only that case is
      // added.
      if (!by_fingerprint) dedupe_ms += ms_since(start);
      // Rows still new, with transfer lines, in an account that has booked transfers wait for
      // find_near_other_sides. Each carries whether some of its lines were dropped.
      if (booked_[row.account] && row.status == RowStatus::new_row && BookedTransfers::has_lines(rows_, row))
        pending_[row.account].push_back({static_cast<std::uint32_t>(i), dropped.has_value()});
    }
    // Notes are never overwritten. A duplicate or drop note comes first, then the
    // unreadable-amount note, then the rule note.
    if (row.unreadable_amount && !row.note.present()) row.note = unreadable_;
    if (rule_matched_[i] && !row.note.present()) row.note = by_rule_;
    pairing_.add_row(i);
  }

  // Once every row is classified: the other sides the books hold near the lines of the rows still new.
  void find_near_other_sides() {
    // Must run after every row is classified, because only rows still new were queued; its time
    // counts as dedupe time.
    auto start = Clock::now();
    for (std::size_t account = 0; account < pending_.size(); ++account)
      if (!pending_[account].empty()) booked_[account]->find_near_other_sides(rows_, pending_[account], *windows_[account]);
    dedupe_ms += ms_since(start);
  }

  // Milliseconds of duplicate checking beyond the fingerprint lookups done ahead; stage_import
  // adds the window reading time to it.
  double dedupe_ms = 0;

 private:
  StagedRows& rows_;
  std::vector<std::optional<DuplicateWindow>>& windows_;
  const std::vector<std::optional<BookedTransfers>>& booked_;
  const std::vector<std::uint8_t>& rule_matched_;
  const std::vector<std::uint32_t>& fingerprint_matches_;
  TransferPairing& pairing_;
  std::vector<std::vector<BookedTransfers::Pending>> pending_;  // by account, in file order
  TextRef same_fingerprint_, same_day_, by_rule_, unreadable_;
};

// The windows of the accounts that exist and have rows, none for the others; `payees` is filled
// for them and must outlive them.
std::expected<std::vector<std::optional<DuplicateWindow>>, std::string> read_windows(
    sqlite3* db, const std::vector<StageAccount>& accounts, const StagedRows& rows, PayeeNames& payees) {
  // One entry per account, at its idx, which equals its position because match_accounts sets idx
  // to the loop index.
  std::vector<std::optional<DuplicateWindow>> windows(accounts.size());
  bool any = std::any_of(accounts.begin(), accounts.end(), [](const StageAccount& a) { return a.existing_id && a.rows > 0; });
  // With no stored account holding rows, payee names are not read and every window stays empty.
  if (!any) return windows;
  auto names = PayeeNames::read(db);
  if (!names) return std::unexpected(names.error());
  payees = std::move(*names);
  // Each span starts with all bits set and zero, so min and max take the first row's date. An
  // account without rows gets no request.
  std::vector<std::pair<PackedDate, PackedDate>> span(accounts.size(), {~PackedDate{0}, 0});
  for (const StagedRow& row : rows) {
    auto& [first, last] = span[row.account];
    first = std::min(first, row.date);
    last = std::max(last, row.date);
  }
  std::vector<WindowRequest> requests;
  // requests and of_request run in step: request i belongs to account of_request[i], which puts
  // each returned window back in its account's place.
  std::vector<std::size_t> of_request;
  for (const StageAccount& account : accounts) {
    if (!account.existing_id || account.rows == 0) continue;
    requests.push_back({*account.existing_id, span[account.idx].first, span[account.idx].second, account.rows});
    of_request.push_back(account.idx);
  }
  // All windows are read in one call, each bounded by its account's date span and row count.
  auto existing = read_existing_windows(db, requests);
  if (!existing) return std::unexpected(existing.error());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    auto window = DuplicateWindow::create(db, requests[i].account_id, std::move((*existing)[i]), payees);
    if (!window) return std::unexpected(window.error());
    windows[of_request[i]] = std::move(*window);
  }
  return windows;
}

// The booked transfers of each account with a window, near the days of its split rows with a
// transfer line and of its plain rows with a transfer to an account kept in another currency; none
// for the others. `currencies`: those of the accounts of the books by their names' keys.
std::expected<std::vector<std::optional<BookedTransfers>>, std::string> read_booked_transfers(
    sqlite3* db, const std::vector<StageAccount>& accounts, const std::vector<std::string>& name_keys,
    const std::unordered_map<std::string, std::string>& currencies, const StagedRows& rows,
    const std::vector<std::optional<DuplicateWindow>>& windows) {
  // A split row, or a plain row without a transfer, counts when it has transfer lines. A plain
  // transfer counts only when the named account is in the books and kept in a currency other than
  // this account's. This account's own key is in currencies because it has a window, so its name
  // is a stored one.
  auto looked_for = [&](const StagedRow& row) {
    if (row.split_count > 0 || !row.transfer.present()) return BookedTransfers::has_lines(rows, row);
    auto other = currencies.find(name_key(rows.view(row.transfer)));
    return other != currencies.end() && other->second != currencies.at(name_keys[row.account]);
  };
  std::vector<std::optional<BookedTransfers>> booked(accounts.size());
  // Stays empty for an account until a looked-for row is seen, and empty accounts read no booked
  // transfers.
  std::vector<std::optional<std::pair<PackedDate, PackedDate>>> span(accounts.size());
  for (const StagedRow& row : rows) {
    if (!windows[row.account] || !looked_for(row)) continue;
    auto& days = span[row.account];
    days = days ? std::pair(std::min(days->first, row.date), std::max(days->second, row.date)) : std::pair(row.date, row.date);
  }
  for (const StageAccount& account : accounts) {
    const auto& days = span[account.idx];
    if (!days) continue;
    auto read = BookedTransfers::read(db, *account.existing_id, name_keys[account.idx],
                                      currencies.at(name_keys[account.idx]), days->first, days->second);
    if (!read) return std::unexpected(read.error());
    booked[account.idx] = std::move(*read);
  }
  return booked;
}

// Every row's fingerprint match in its account's window (0: none), looked up on parallel threads.
std::vector<std::uint32_t> fingerprint_matches(const StagedRows& rows,
                                               const std::vector<std::optional<DuplicateWindow>>& windows) {
  // Zero means no match.
  std::vector<std::uint32_t> matches(rows.size());
  // With no window at all, the all-zero result returns without starting threads.
  if (std::none_of(windows.begin(), windows.end(), [](const auto& w) { return w.has_value(); })) return matches;
  unsigned threads = import_threads();
  // Rows are split into contiguous blocks, rounded up. For example, 10 rows on 4 threads give 3
  // per thread: rows 0–2, 3–5, 6–8 and 9. Each thread writes only its own entries of matches.
  std::size_t per = (rows.size() + threads - 1) / threads;
  on_threads(threads, [&](std::size_t t) {
    for (std::size_t i = t * per; i < std::min(rows.size(), (t + 1) * per); ++i)
      if (const auto& window = windows[rows[i].account]) matches[i] = window->fingerprint_match(rows[i]);
  });
  return matches;
}

// Adds to the summary's counters rather than setting them.
void count_statuses(StageSummary& summary, const StagedRows& rows) {
  for (const StagedRow& row : rows) {
    switch (row.status) {
      case RowStatus::new_row: ++summary.new_rows; break;
      case RowStatus::duplicate: ++summary.duplicate; break;
      case RowStatus::possible: ++summary.possible; break;
      case RowStatus::counterpart: ++summary.counterpart; break;
    }
  }
}

}  // namespace

std::expected<StagedImport, std::string> stage_import(sqlite3* db, ParsedQif parsed, double parse_ms,
                                                      const ImportProgressSink& progress) {
  auto start = Clock::now();
  progress("stage", 0.0);
  StagedImport staged;
  StageSummary& summary = staged.summary;
  summary.warnings = std::move(parsed.warnings);
  summary.unsupported = parsed.unsupported;
  summary.better_date_order = parsed.better_date_order;
  summary.parse_ms = parse_ms;

  auto phase = Clock::now();
  auto existing = existing_accounts(db);
  if (!existing) return std::unexpected(existing.error());
  // staged.accounts follows parsed.accounts one for one, so a row's account indexes both lists.
  staged.accounts = match_accounts(parsed.accounts, existing->by_name);
  auto rules = load_import_rules(db);
  if (!rules) return std::unexpected(rules.error());
  auto fx = FxRates::read(db);
  if (!fx) return std::unexpected(fx.error());
  summary.parts.emplace_back("accounts_rules", ms_since(phase));

  // The fingerprints keep their lower-cased names; transfers find accounts by their names' keys.
  std::vector<std::string> account_keys, name_keys;
  // account_keys and name_keys are indexed like staged.accounts.
  for (const StageAccount& account : staged.accounts) {
    account_keys.push_back(lower_text(account.name));
    name_keys.push_back(name_key(account.name));
  }
  staged.rows = std::move(parsed.rows);
  StagedRows& rows = staged.rows;
  FingerprintTimes fp = fingerprint_rows(rows, account_keys);
  summary.parts.emplace_back("fp_keys_parallel", fp.keys_ms);
  summary.parts.emplace_back("fingerprints", fp.fingerprints_ms);
  summary.parts.emplace_back("rows", fp.rows_ms);
  // After the fingerprints, which count every row of an account as the page's import does.
  std::vector<std::size_t> investment;
  // Investment record counts per file account, in the same order as staged.accounts.
  for (const QifAccountEntry& account : parsed.accounts) investment.push_back(account.investment);
  summary.left_out = leave_out_investment_accounts(rows, staged.accounts, name_keys, investment);

  phase = Clock::now();
  // One byte per row. The values are summed into rules_applied and later decide whether a row gets
  // the rule note.
  std::vector<std::uint8_t> rule_matched(rows.size());
  RuleApplier apply_rules(*rules, rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rule_matched[i] = apply_rules.apply(rows[i]);
    summary.rules_applied += rule_matched[i];
  }
  auto windows_start = Clock::now();
  PayeeNames payees;
  auto windows = read_windows(db, staged.accounts, rows, payees);
  if (!windows) return std::unexpected(windows.error());
  std::vector<std::uint32_t> by_fingerprint = fingerprint_matches(rows, *windows);
  std::unordered_map<std::string, std::string> currencies;
  // Maps each name key to the currency of the first stored account with that key.
  for (const auto& [key, account] : existing->by_key) currencies.emplace(key, account.currency);
  auto booked = read_booked_transfers(db, staged.accounts, name_keys, currencies, rows, *windows);
  if (!booked) return std::unexpected(booked.error());
  // Covers payee names, windows, fingerprint lookups and booked transfers.
  double windows_ms = ms_since(windows_start);
  TransferPairing pairing(staged, name_keys, currencies, *fx);
  Classifier classifier(rows, *windows, *booked, rule_matched, by_fingerprint, pairing);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    classifier.classify(i);
    // Reports at row 0 and then every kStageProgressRows rows, as the fraction of rows passed.
    if (i % kStageProgressRows == 0) progress("stage", static_cast<double>(i) / static_cast<double>(rows.size()));
  }
  classifier.find_near_other_sides();
  // Pairing adds its warnings to the summary. Its result is then checked against the stored
  // accounts by key, which may add more warnings or fail the stage.
  auto alone = pairing.pair(summary.warnings);
  if (auto told = warn_booked_mirrors(db, existing->by_key, alone, summary.warnings); !told) return std::unexpected(told.error());
  summary.total = rows.size();
  count_statuses(summary, rows);
  summary.parts.emplace_back("classify", ms_since(phase));

  summary.accounts = staged.accounts;
  staged.categories = std::move(parsed.categories);
  progress("staged", 1.0);
  summary.dedupe_ms = windows_ms + classifier.dedupe_ms;
  // Dedupe time is taken out of stage_ms so the two are separate shares. For example, 900 ms
  // overall with 300 ms of dedupe gives a stage_ms of 600.
  summary.stage_ms = ms_since(start) - summary.dedupe_ms;
  return staged;
}
