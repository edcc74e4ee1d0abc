#include "fast_import/stage_import.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/duplicate_window.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/import_rules.h"
#include "fast_import/left_out_accounts.h"
#include "fast_import/on_threads.h"
#include "fast_import/unicode_lower.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUnnamedAccount = "Imported";
constexpr std::string_view kDefaultAccountType = "checking";

constexpr std::string_view kDefaultCurrency = "USD";

struct ExistingAccount {
  std::int64_t id;
  std::string name;
  std::string currency;
};

ExistingAccount read_account_row(sqlite3_stmt* stmt) {
  return ExistingAccount{sqlite3_column_int64(stmt, 0), column_text(stmt, 1), column_text(stmt, 2)};
}

std::expected<std::unordered_map<std::string, ExistingAccount>, std::string> existing_accounts(sqlite3* db) {
  auto stmt = prepare_statement(db, "SELECT id, name, currency FROM accounts");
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

// A transfer leg as the classifier pairs it: from one account's lower-cased name to another's,
// on a date, for an amount. Names are numbered once, so a key is four numbers.
struct LegKey {
  std::uint32_t from;
  std::uint32_t to;
  PackedDate date;
  std::int64_t amount;

  bool operator==(const LegKey&) const = default;
};

struct LegKeyHash {
  std::size_t operator()(const LegKey& k) const {
    std::uint64_t h = (static_cast<std::uint64_t>(k.from) << 32 | k.to) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.date) << 1) + static_cast<std::uint64_t>(k.amount) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Rows waiting for their other side, oldest first.
struct PendingRows {
  std::vector<std::uint32_t> rows;
  std::size_t head = 0;
};

// A transfer line waiting for its other side in an account of another currency.
struct WaitingLine {
  std::uint32_t row;
  std::uint32_t line;  // 0 for a row without split lines
  std::int64_t own;    // the line's amount: what arrives when the other side books the transfer
};

std::int64_t direction(std::int64_t amount) { return (amount > 0) - (amount < 0); }

// Classification of the rows in file order: duplicates against each account's window, and the
// pairing of the two sides of transfers that the file holds. Between accounts kept in different
// currencies the two sides have different amounts (a QIF knows no currencies): they are paired by
// date, direction and the accounts they name, the oldest first when more than one could pair, with
// a warning, and the booked side takes the other side's amount as what arrives there. The page's
// preview pairs them by the same rule and in the same words.
class Classifier {
 public:
  Classifier(StagedRows& rows, const std::vector<StageAccount>& accounts, const std::vector<std::string>& account_keys,
             const std::unordered_map<std::string, ExistingAccount>& existing,
             std::vector<std::optional<DuplicateWindow>>& windows, const std::vector<std::uint8_t>& rule_matched,
             const std::vector<std::uint32_t>& fingerprint_matches,
             std::unordered_map<std::uint64_t, std::int64_t>& counter_amounts)
      : rows_(rows),
        accounts_(accounts),
        existing_(existing),
        windows_(windows),
        rule_matched_(rule_matched),
        fingerprint_matches_(fingerprint_matches),
        counter_amounts_(counter_amounts) {
    for (const std::string& key : account_keys) own_.push_back(name_id(key));
    same_fingerprint_ = rows_.text.add("Same import fingerprint");
    same_day_ = rows_.text.add("Same date, amount and payee");
    by_rule_ = rows_.text.add("Categorised by a rule");
    unreadable_ = rows_.text.add("Amount could not be read: tick the row to import it as 0.00");
  }

  void classify(std::size_t i) {
    StagedRow& row = rows_[i];
    std::uint32_t own = own_[row.account];
    if (row.split_count == 0 && row.transfer.present() && second_side_of_plain_transfer(i, own)) return;
    if (auto& window = windows_[row.account]) {
      std::uint32_t by_fingerprint = fingerprint_matches_[i];
      // Matched fingerprints were looked up ahead; only the other checks are timed here.
      auto start = by_fingerprint ? Clock::time_point{} : Clock::now();
      if (auto m = window->match(rows_, row, by_fingerprint)) {
        row.status = m->kind == DuplicateKind::near_day ? RowStatus::possible : RowStatus::duplicate;
        row.note = m->kind == DuplicateKind::same_fingerprint ? same_fingerprint_
                   : m->kind == DuplicateKind::same_day       ? same_day_
                                                              : rows_.text.add(m->looks_like);
        row.include = false;
      }
      if (!by_fingerprint) dedupe_ms += ms_since(start);
    }
    if (row.unreadable_amount && !row.note.present()) row.note = unreadable_;
    if (rule_matched_[i] && !row.note.present()) row.note = by_rule_;
    queue_legs(i, own);
  }

  double dedupe_ms = 0;
  std::vector<std::string> warnings;

 private:
  std::uint32_t name_id(const std::string& lower) {
    auto [it, added] = ids_.try_emplace(lower, static_cast<std::uint32_t>(ids_.size()));
    if (added) {
      // An account the books do not hold yet is made in the default currency.
      auto found = existing_.find(lower);
      currencies_.push_back(found == existing_.end() ? std::string(kDefaultCurrency) : found->second.currency);
    }
    return it->second;
  }

  bool two_currencies(std::uint32_t a, std::uint32_t b) const { return currencies_[a] != currencies_[b]; }

  // Transfer account names repeat on many rows; each is lower-cased and numbered once.
  std::uint32_t leg_id(std::string_view name) {
    auto it = legs_.find(name);
    if (it == legs_.end()) it = legs_.emplace(name, name_id(lower_text(name))).first;
    return it->second;
  }

  // Takes the oldest waiting line of `own` to `other` on the date in the amount's direction that
  // `accept`s; `rivalled` tells whether another one could have been taken.
  template <class Accept>
  std::optional<WaitingLine> take_other_currency_line(std::uint32_t own, std::uint32_t other, PackedDate date,
                                                      std::int64_t amount, Accept accept, bool& rivalled) {
    auto it = waiting_.find(LegKey{own, other, date, direction(amount)});
    if (it == waiting_.end()) return std::nullopt;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), accept);
    if (found == list.end()) return std::nullopt;
    WaitingLine taken = *found;
    list.erase(found);
    rivalled = std::any_of(list.begin(), list.end(), accept);
    return taken;
  }

  // Warns once per day and pair of accounts that the order of the file decided a pairing.
  void tell_paired_in_file_order(std::string_view account, std::string_view other, PackedDate date) {
    std::string a = lower_text(account), b = lower_text(other);
    if (b < a) std::swap(a, b);
    if (!told_.insert(fmt::format("{}|{}|{}", a, b, date_text(date))).second) return;
    warnings.push_back(fmt::format("More than one transfer between {} and {} on {} in two currencies: paired in the order "
                                   "of the file, check their amounts after import",
                                   account, other, date_text(date)));
  }

  bool second_side_of_plain_transfer(std::size_t i, std::uint32_t own) {
    StagedRow& row = rows_[i];
    std::string_view transfer = rows_.view(row.transfer);
    std::uint32_t other = leg_id(transfer);
    std::size_t first_index;
    if (two_currencies(own, other)) {
      bool rivalled = false;
      auto taken = take_other_currency_line(own, other, row.date, row.amount, [](const WaitingLine&) { return true; }, rivalled);
      if (!taken) return false;
      first_index = taken->row;
      if (rivalled && rows_[first_index].include) tell_paired_in_file_order(accounts_[row.account].name, transfer, row.date);
      counter_amounts_[transfer_line_key(taken->row, taken->line)] = row.amount;
    } else {
      auto it = pending_.find(LegKey{own, other, row.date, row.amount});
      if (it == pending_.end() || it->second.head == it->second.rows.size()) return false;
      first_index = it->second.rows[it->second.head++];
    }
    StagedRow& first = rows_[first_index];
    first.counter_status = row.cleared;
    first.has_counter_status = true;
    mark_counterpart(row, note_ref(plain_notes_, transfer, "Other side of transfer from {}"));
    return true;
  }

  void queue_legs(std::size_t i, std::uint32_t own) {
    const StagedRow& row = rows_[i];
    if (row.split_count == 0) {
      if (row.transfer.present()) queue_leg(i, own, rows_.view(row.transfer), row.amount, 0, false);
      return;
    }
    std::uint32_t line = 0;
    for (const StagedSplit& split : rows_.splits_of(row)) {
      if (split.transfer.present()) queue_leg(i, own, rows_.view(split.transfer), split.amount, line, true);
      ++line;
    }
  }

  void queue_leg(std::size_t i, std::uint32_t own, std::string_view leg_account, std::int64_t amount, std::uint32_t line,
                 bool split_row) {
    StagedRow& row = rows_[i];
    std::uint32_t other = leg_id(leg_account);
    if (other == own) return;
    if (two_currencies(own, other)) {
      queue_other_currency_leg(i, own, other, leg_account, amount, line, split_row);
      return;
    }
    if (split_row) {
      auto it = pending_.find(LegKey{own, other, row.date, amount});
      if (it != pending_.end()) {
        auto& queue = it->second.rows;
        auto from = queue.begin() + static_cast<std::ptrdiff_t>(it->second.head);
        auto plain = std::find_if(from, queue.end(), [this](std::uint32_t p) { return rows_[p].split_count == 0; });
        if (plain != queue.end()) {
          StagedRow& p = rows_[*plain];
          queue.erase(plain);
          const std::string& name = accounts_[row.account].name;
          mark_counterpart(p, note_ref(split_notes_, name, "Other side of a split transfer in {}"));
          row.counter_status = p.cleared;
          row.has_counter_status = true;
          return;
        }
      }
    }
    pending_[LegKey{other, own, row.date, -amount}].rows.push_back(static_cast<std::uint32_t>(i));
  }

  // As queue_leg, for a leg to an account of another currency: a split row's line takes a plain
  // other side whatever its amount.
  void queue_other_currency_leg(std::size_t i, std::uint32_t own, std::uint32_t other, std::string_view leg_account,
                                std::int64_t amount, std::uint32_t line, bool split_row) {
    StagedRow& row = rows_[i];
    bool rivalled = false;
    auto plain = [this](const WaitingLine& w) { return rows_[w.row].split_count == 0; };
    auto taken = split_row ? take_other_currency_line(own, other, row.date, amount, plain, rivalled) : std::nullopt;
    if (!taken) {
      waiting_[LegKey{other, own, row.date, direction(-amount)}].push_back({static_cast<std::uint32_t>(i), line, amount});
      return;
    }
    if (rivalled && row.include) tell_paired_in_file_order(accounts_[row.account].name, leg_account, row.date);
    StagedRow& p = rows_[taken->row];
    mark_counterpart(p, note_ref(split_notes_, accounts_[row.account].name, "Other side of a split transfer in {}"));
    counter_amounts_[transfer_line_key(i, line)] = taken->own;
    row.counter_status = p.cleared;
    row.has_counter_status = true;
  }

  // The note made of the pattern and the name, added to the text once per name.
  TextRef note_ref(std::unordered_map<std::string, TextRef>& notes, std::string_view name, std::string_view pattern) {
    auto it = notes.find(std::string(name));
    if (it == notes.end()) it = notes.emplace(name, rows_.text.add(fmt::format(fmt::runtime(pattern), name))).first;
    return it->second;
  }

  static void mark_counterpart(StagedRow& row, TextRef note) {
    row.status = RowStatus::counterpart;
    row.include = false;
    row.note = note;
  }

  StagedRows& rows_;
  const std::vector<StageAccount>& accounts_;
  const std::unordered_map<std::string, ExistingAccount>& existing_;
  std::vector<std::optional<DuplicateWindow>>& windows_;
  const std::vector<std::uint8_t>& rule_matched_;
  const std::vector<std::uint32_t>& fingerprint_matches_;
  std::unordered_map<std::uint64_t, std::int64_t>& counter_amounts_;
  std::unordered_map<std::string, std::uint32_t> ids_;  // lower-cased account names
  std::vector<std::string> currencies_;                 // by name id
  std::unordered_map<LegKey, std::vector<WaitingLine>, LegKeyHash> waiting_;  // keyed by direction, not amount
  std::unordered_set<std::string> told_;
  std::unordered_map<std::string_view, std::uint32_t> legs_;  // transfer names as written
  std::vector<std::uint32_t> own_;  // by account index
  std::unordered_map<LegKey, PendingRows, LegKeyHash> pending_;
  std::unordered_map<std::string, TextRef> plain_notes_, split_notes_;
  TextRef same_fingerprint_, same_day_, by_rule_, unreadable_;
};

// The windows of the accounts that exist and have rows, none for the others; `payees` is filled
// for them and must outlive them.
std::expected<std::vector<std::optional<DuplicateWindow>>, std::string> read_windows(
    sqlite3* db, const std::vector<StageAccount>& accounts, const StagedRows& rows, PayeeNames& payees) {
  std::vector<std::optional<DuplicateWindow>> windows(accounts.size());
  bool any = std::any_of(accounts.begin(), accounts.end(), [](const StageAccount& a) { return a.existing_id && a.rows > 0; });
  if (!any) return windows;
  auto names = PayeeNames::read(db);
  if (!names) return std::unexpected(names.error());
  payees = std::move(*names);
  std::vector<std::pair<PackedDate, PackedDate>> span(accounts.size(), {~PackedDate{0}, 0});
  for (const StagedRow& row : rows) {
    auto& [first, last] = span[row.account];
    first = std::min(first, row.date);
    last = std::max(last, row.date);
  }
  std::vector<WindowRequest> requests;
  std::vector<std::size_t> of_request;
  for (const StageAccount& account : accounts) {
    if (!account.existing_id || account.rows == 0) continue;
    requests.push_back({*account.existing_id, span[account.idx].first, span[account.idx].second, account.rows});
    of_request.push_back(account.idx);
  }
  auto existing = read_existing_windows(db, requests);
  if (!existing) return std::unexpected(existing.error());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    auto window = DuplicateWindow::create(db, requests[i].account_id, std::move((*existing)[i]), payees);
    if (!window) return std::unexpected(window.error());
    windows[of_request[i]] = std::move(*window);
  }
  return windows;
}

// Every row's fingerprint match in its account's window (0: none), looked up on parallel threads.
std::vector<std::uint32_t> fingerprint_matches(const StagedRows& rows,
                                               const std::vector<std::optional<DuplicateWindow>>& windows) {
  std::vector<std::uint32_t> matches(rows.size());
  if (std::none_of(windows.begin(), windows.end(), [](const auto& w) { return w.has_value(); })) return matches;
  unsigned threads = import_threads();
  std::size_t per = (rows.size() + threads - 1) / threads;
  on_threads(threads, [&](std::size_t t) {
    for (std::size_t i = t * per; i < std::min(rows.size(), (t + 1) * per); ++i)
      if (const auto& window = windows[rows[i].account]) matches[i] = window->fingerprint_match(rows[i]);
  });
  return matches;
}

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
  staged.accounts = match_accounts(parsed.accounts, *existing);
  auto rules = load_import_rules(db);
  if (!rules) return std::unexpected(rules.error());
  summary.parts.emplace_back("accounts_rules", ms_since(phase));

  std::vector<std::string> account_keys;
  for (const StageAccount& account : staged.accounts) account_keys.push_back(lower_text(account.name));
  staged.rows = std::move(parsed.rows);
  StagedRows& rows = staged.rows;
  FingerprintTimes fp = fingerprint_rows(rows, account_keys);
  summary.parts.emplace_back("fp_keys_parallel", fp.keys_ms);
  summary.parts.emplace_back("fingerprints", fp.fingerprints_ms);
  summary.parts.emplace_back("rows", fp.rows_ms);
  // After the fingerprints, which count every row of an account as the page's import does.
  std::vector<std::size_t> investment;
  for (const QifAccountEntry& account : parsed.accounts) investment.push_back(account.investment);
  summary.left_out = leave_out_investment_accounts(rows, staged.accounts, account_keys, investment);

  phase = Clock::now();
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
  double windows_ms = ms_since(windows_start);
  Classifier classifier(rows, staged.accounts, account_keys, *existing, *windows, rule_matched, by_fingerprint,
                        staged.counter_amounts);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    classifier.classify(i);
    if (i % kStageProgressRows == 0) progress("stage", static_cast<double>(i) / static_cast<double>(rows.size()));
  }
  summary.total = rows.size();
  count_statuses(summary, rows);
  for (std::string& warning : classifier.warnings) summary.warnings.push_back(std::move(warning));
  summary.parts.emplace_back("classify", ms_since(phase));

  summary.accounts = staged.accounts;
  staged.categories = std::move(parsed.categories);
  progress("staged", 1.0);
  summary.dedupe_ms = windows_ms + classifier.dedupe_ms;
  summary.stage_ms = ms_since(start) - summary.dedupe_ms;
  return staged;
}
