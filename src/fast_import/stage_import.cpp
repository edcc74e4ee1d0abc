#include "fast_import/stage_import.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <unordered_map>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/duplicate_window.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/import_rules.h"
#include "fast_import/unicode_lower.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUnnamedAccount = "Imported";
constexpr std::string_view kDefaultAccountType = "checking";

struct ExistingAccount {
  std::int64_t id;
  std::string name;
};

ExistingAccount read_account_row(sqlite3_stmt* stmt) {
  return ExistingAccount{sqlite3_column_int64(stmt, 0), column_text(stmt, 1)};
}

std::expected<std::unordered_map<std::string, ExistingAccount>, std::string> existing_accounts(sqlite3* db) {
  auto stmt = prepare_statement(db, "SELECT id, name FROM accounts");
  if (!stmt) return std::unexpected(stmt.error());
  std::unordered_map<std::string, ExistingAccount> by_lower_name;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    ExistingAccount account = read_account_row(stmt->get());
    std::string key = lower_text(account.name);
    by_lower_name.try_emplace(std::move(key), std::move(account));
  }
  if (rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return by_lower_name;
}

std::vector<StageAccount> match_accounts(const std::vector<QifAccountEntry>& parsed,
                                         const std::unordered_map<std::string, ExistingAccount>& existing) {
  std::vector<StageAccount> accounts;
  accounts.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    std::string name = parsed[i].name.value_or(std::string(kUnnamedAccount));
    StageAccount account{std::nullopt, name, parsed[i].type.value_or(std::string(kDefaultAccountType)), i,
                         parsed[i].rows};
    if (auto it = existing.find(lower_text(name)); it != existing.end()) {
      account.existing_id = it->second.id;
      account.name = it->second.name;
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

// Classification of the rows in file order: duplicates against each account's window, and the
// pairing of the two sides of transfers that the file holds.
class Classifier {
 public:
  Classifier(std::vector<StagedRow>& rows, const std::vector<StageAccount>& accounts,
             const std::vector<std::string>& account_keys, std::vector<std::optional<DuplicateWindow>>& windows,
             const std::vector<std::uint8_t>& rule_matched)
      : rows_(rows), accounts_(accounts), keys_(account_keys), windows_(windows), rule_matched_(rule_matched) {}

  void classify(std::size_t i) {
    StagedRow& row = rows_[i];
    const std::string& own = keys_[row.account];
    if (row.splits.empty() && row.transfer && second_side_of_plain_transfer(i, own)) return;
    if (auto& window = windows_[row.account]) {
      auto start = Clock::now();
      if (auto m = window->match(row)) {
        row.status = std::move(m->status);
        row.note = std::move(m->note);
        row.include = false;
      }
      dedupe_ms += ms_since(start);
    }
    if (rule_matched_[i] && !row.note) row.note = "Categorised by a rule";
    queue_legs(i, own);
  }

  double dedupe_ms = 0;

 private:
  // The transfer key a|b|date|amount, built in a buffer that is reused from row to row.
  const std::string& key(std::string_view a, std::string_view b, std::string_view date, std::int64_t amount) {
    key_.clear();
    fmt::format_to(std::back_inserter(key_), "{}|{}|{}|{}", a, b, date, amount);
    return key_;
  }

  // Transfer account names repeat on many rows; each is lower-cased once.
  const std::string& lower_name(const std::string& name) {
    auto it = lower_names_.find(name);
    if (it == lower_names_.end()) it = lower_names_.emplace(name, lower_text(name)).first;
    return it->second;
  }

  bool second_side_of_plain_transfer(std::size_t i, const std::string& own) {
    StagedRow& row = rows_[i];
    auto it = pending_.find(key(own, lower_name(*row.transfer), row.date, row.amount));
    if (it == pending_.end() || it->second.empty()) return false;
    rows_[it->second.front()].counter_status = row.cleared;
    it->second.pop_front();
    mark_counterpart(row, fmt::format("Other side of transfer from {}", *row.transfer));
    return true;
  }

  void queue_legs(std::size_t i, const std::string& own) {
    StagedRow& row = rows_[i];
    if (row.splits.empty()) {
      if (row.transfer) queue_leg(i, own, *row.transfer, row.amount, false);
      return;
    }
    for (const StagedSplit& split : row.splits)
      if (split.transfer) queue_leg(i, own, *split.transfer, split.amount, true);
  }

  void queue_leg(std::size_t i, const std::string& own, const std::string& leg_account, std::int64_t amount,
                 bool split_row) {
    StagedRow& row = rows_[i];
    const std::string& other = lower_name(leg_account);
    if (other == own) return;
    if (split_row) {
      auto it = pending_.find(key(own, other, row.date, amount));
      if (it != pending_.end()) {
        auto& queue = it->second;
        auto plain = std::find_if(queue.begin(), queue.end(), [this](std::size_t p) { return rows_[p].splits.empty(); });
        if (plain != queue.end()) {
          StagedRow& p = rows_[*plain];
          queue.erase(plain);
          mark_counterpart(p, fmt::format("Other side of a split transfer in {}", accounts_[row.account].name));
          row.counter_status = p.cleared;
          return;
        }
      }
    }
    pending_[key(other, own, row.date, -amount)].push_back(i);
  }

  static void mark_counterpart(StagedRow& row, std::string note) {
    row.status = "counterpart";
    row.include = false;
    row.note = std::move(note);
  }

  std::vector<StagedRow>& rows_;
  const std::vector<StageAccount>& accounts_;
  const std::vector<std::string>& keys_;
  std::vector<std::optional<DuplicateWindow>>& windows_;
  const std::vector<std::uint8_t>& rule_matched_;
  std::unordered_map<std::string, std::deque<std::size_t>> pending_;
  std::unordered_map<std::string, std::string> lower_names_;
  std::string key_;
};

// The windows of the accounts that exist and have rows, none for the others; `payees` is filled
// for them and must outlive them.
std::expected<std::vector<std::optional<DuplicateWindow>>, std::string> read_windows(
    sqlite3* db, const std::vector<StageAccount>& accounts, const std::vector<StagedRow>& rows, PayeeNames& payees) {
  std::vector<std::optional<DuplicateWindow>> windows(accounts.size());
  bool any = std::any_of(accounts.begin(), accounts.end(), [](const StageAccount& a) { return a.existing_id && a.rows > 0; });
  if (!any) return windows;
  auto names = PayeeNames::read(db);
  if (!names) return std::unexpected(names.error());
  payees = std::move(*names);
  std::vector<std::pair<std::string_view, std::string_view>> span(accounts.size());
  for (const StagedRow& row : rows) {
    auto& [first, last] = span[row.account];
    if (first.empty() || row.date < first) first = row.date;
    if (last.empty() || row.date > last) last = row.date;
  }
  for (const StageAccount& account : accounts) {
    if (!account.existing_id || account.rows == 0) continue;
    auto window = DuplicateWindow::read(db, *account.existing_id, span[account.idx].first, span[account.idx].second,
                                        account.rows, payees);
    if (!window) return std::unexpected(window.error());
    windows[account.idx] = std::move(*window);
  }
  return windows;
}

void count_statuses(StageSummary& summary, const std::vector<StagedRow>& rows) {
  for (const StagedRow& row : rows) {
    if (row.status == "new")
      ++summary.new_rows;
    else if (row.status == "duplicate")
      ++summary.duplicate;
    else if (row.status == "possible")
      ++summary.possible;
    else
      ++summary.counterpart;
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
  summary.parse_ms = parse_ms;

  auto phase = Clock::now();
  auto existing = existing_accounts(db);
  if (!existing) return std::unexpected(existing.error());
  staged.accounts = match_accounts(parsed.accounts, *existing);
  auto rules = load_import_rules(db);
  if (!rules) return std::unexpected(rules.error());
  summary.parts.emplace_back("accounts_rules", ms_since(phase));

  std::vector<std::string> account_keys;
  for (const StageAccount& account : staged.accounts) account_keys.push_back(lower_text(account.name));
  staged.rows = std::move(parsed.rows);
  std::vector<StagedRow>& rows = staged.rows;
  FingerprintTimes fp = fingerprint_rows(rows, account_keys);
  summary.parts.emplace_back("fp_keys_parallel", fp.keys_ms);
  summary.parts.emplace_back("fingerprints", fp.fingerprints_ms);
  summary.parts.emplace_back("rows", fp.rows_ms);

  phase = Clock::now();
  std::vector<std::uint8_t> rule_matched(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rule_matched[i] = apply_import_rules(*rules, rows[i]);
    summary.rules_applied += rule_matched[i];
  }
  auto windows_start = Clock::now();
  PayeeNames payees;
  auto windows = read_windows(db, staged.accounts, rows, payees);
  if (!windows) return std::unexpected(windows.error());
  double windows_ms = ms_since(windows_start);
  Classifier classifier(rows, staged.accounts, account_keys, *windows, rule_matched);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    classifier.classify(i);
    if (i % kStageProgressRows == 0) progress("stage", static_cast<double>(i) / static_cast<double>(rows.size()));
  }
  summary.total = rows.size();
  count_statuses(summary, rows);
  summary.parts.emplace_back("classify", ms_since(phase));

  summary.accounts = staged.accounts;
  staged.categories = std::move(parsed.categories);
  progress("staged", 1.0);
  summary.dedupe_ms = windows_ms + classifier.dedupe_ms;
  summary.stage_ms = ms_since(start) - summary.dedupe_ms;
  return staged;
}
