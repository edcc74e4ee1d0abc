/*
 * Removes every account with investment records and every row that touches one. Each such account
 * gets a place in the returned list, found by its index and by its key. Rows whose account,
 * transfer or split transfer names one are erased and counted against it. The remaining accounts
 * are compacted, rows renumbered and rows per account counted again. LeftOutRows caches each
 * transfer name's lookup.
 */
#include "fast_import/left_out_accounts.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/name_key.h"

namespace {

// Which left-out account, if any, each row touches.
class LeftOutRows {
 public:
  LeftOutRows(const StagedRows& rows, const std::vector<std::optional<std::size_t>>& own,
              const std::unordered_map<std::string, std::size_t>& by_key)
      : rows_(rows), own_(own), by_key_(by_key) {}

  // A row with splits is judged by its splits' transfers, not its own; the first split naming a
  // left-out account decides which one counts the row.
  std::optional<std::size_t> of(const StagedRow& row) {
    if (own_[row.account]) return own_[row.account];
    if (row.split_count == 0) return of_transfer(row.transfer);
    for (const StagedSplit& split : rows_.splits_of(row))
      if (auto account = of_transfer(split.transfer)) return account;
    return std::nullopt;
  }

 private:
  // Transfer names repeat on many rows; each is looked up by its key once.
  std::optional<std::size_t> of_transfer(TextRef transfer) {
    if (!transfer.present()) return std::nullopt;
    std::string_view name = rows_.view(transfer);
    // Map keys are views into the import's text, and a name with no left-out account is cached as
    // none too.
    auto it = transfers_.find(name);
    if (it == transfers_.end()) {
      auto found = by_key_.find(name_key(name));
      it = transfers_.emplace(name, found == by_key_.end() ? std::nullopt : std::optional(found->second)).first;
    }
    return it->second;
  }

  const StagedRows& rows_;
  const std::vector<std::optional<std::size_t>>& own_;
  const std::unordered_map<std::string, std::size_t>& by_key_;
  std::unordered_map<std::string_view, std::optional<std::size_t>> transfers_;
};

}  // namespace

std::vector<LeftOutAccount> leave_out_investment_accounts(StagedRows& rows, std::vector<StageAccount>& accounts,
                                                         std::vector<std::string>& keys,
                                                         const std::vector<std::size_t>& investment) {
  std::vector<LeftOutAccount> left_out;
  std::vector<std::optional<std::size_t>> own(accounts.size());
  std::unordered_map<std::string, std::size_t> by_key;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    // Any investment record leaves the account out; own and by_key map its index and its key to
    // its place in left_out.
    if (investment[i] == 0) continue;
    own[i] = left_out.size();
    by_key.emplace(keys[i], left_out.size());
    left_out.push_back(LeftOutAccount{accounts[i].name, investment[i], 0});
  }
  // With nothing left out, rows, accounts and keys stay as they were.
  if (left_out.empty()) return left_out;
  LeftOutRows touching(rows, own, by_key);
  std::erase_if(rows.list, [&](const StagedRow& row) {
    auto account = touching.of(row);
    if (account) ++left_out[*account].rows;
    return account.has_value();
  });
  // Left-out accounts keep renumber 0, but none of their rows remain, since a row's own account is
  // checked first.
  std::vector<std::uint32_t> renumber(accounts.size());
  std::vector<StageAccount> kept;
  std::vector<std::string> kept_keys;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (own[i]) continue;
    renumber[i] = static_cast<std::uint32_t>(kept.size());
    accounts[i].idx = kept.size();
    accounts[i].rows = 0;
    kept.push_back(std::move(accounts[i]));
    kept_keys.push_back(std::move(keys[i]));
  }
  for (StagedRow& row : rows) {
    row.account = renumber[row.account];
    ++kept[row.account].rows;
  }
  accounts = std::move(kept);
  keys = std::move(kept_keys);
  return left_out;
}
