// Name resolution of the host's import commit: every account, category path, payee, transfer
// account and tag that the included staged rows name becomes the id of a row of the data file,
// created when missing, and every included row becomes a ResolvedRow that the engine writes.
// Runs inside the engine's open transaction; all database work happens on the calling thread,
// once per distinct name, while worker threads collect names and resolve rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "fast_import/commit_result.h"
#include "fast_import/fx_rates.h"
#include "fast_import/staged_import.h"

struct ResolvedLine {
  std::optional<std::int64_t> category_id;
  bool is_transfer = false;
  std::int64_t transfer_account_id = 0;  // meaningful only for a transfer
  std::int64_t amount = 0;               // minor units of the row's account
  std::int64_t counter_amount = 0;       // a transfer's other side, in minor units of the other account
  // The key of the line of another included row that is this transfer's other side: the two are
  // linked, and neither writes an other side of its own.
  std::optional<std::uint64_t> linked_to;
};

// An account's currency and its minor digits.
struct AccountMoney {
  std::string currency;
  int digits = 2;
};

// The ids that the names of the included rows resolved to. Rows are resolved from them when the
// writers need them, on any thread: nothing changes them any more.
class ResolvedNames {
 public:
  std::vector<std::int64_t> account_ids;  // one per staged account

  std::int64_t account_of(const StagedRow& row) const { return account_ids[row.account]; }
  std::optional<std::int64_t> payee_id(const StagedRows& rows, const StagedRow& row) const;
  // The payee of the other side that line `line` of the row writes: that side's own, where the
  // file gives it one, else the row's.
  std::optional<std::int64_t> counter_payee_id(const StagedRows& rows, const StagedRow& row, std::size_t line) const;
  // Calls fn(k, line) for every line of the row: each split line, or one made of the row itself.
  template <class Fn>
  void for_each_line(const StagedRows& rows, const StagedRow& row, Fn fn) const {
    std::int64_t own = account_of(row);
    const AccountMoney& own_money = own_money_[row.account];
    std::size_t index = static_cast<std::size_t>(&row - rows.list.data());
    if (row.split_count == 0) {
      fn(std::size_t{0}, resolve_line(rows, row.category, row.transfer, row.amount, row, own, own_money,
                                      transfer_line_key(index, 0)));
      return;
    }
    std::size_t k = 0;
    for (const StagedSplit& split : rows.splits_of(row)) {
      fn(k, resolve_line(rows, split.category, split.transfer, split.amount, row, own, own_money,
                         transfer_line_key(index, k)));
      ++k;
    }
  }
  // The row's tag ids, each once, in the order of its tags, into `out` (cleared first).
  void tag_ids(const StagedRows& rows, const StagedRow& row, std::vector<std::int64_t>& out) const;

 private:
  friend std::expected<ResolvedNames, std::string> resolve_names(sqlite3* db, const StagedImport& staged,
                                                                 const std::vector<std::size_t>& included,
                                                                 CommitResult& result);
  // `key`: the line's transfer_line_key. What arrives in the other account is the other side's
  // own amount where the file gives that side, else a transfer between two currencies arrives
  // converted at the rate of its date.
  ResolvedLine resolve_line(const StagedRows& rows, TextRef category, TextRef transfer, std::int64_t hundredths,
                            const StagedRow& row, std::int64_t own, const AccountMoney& own_money,
                            std::uint64_t key) const;
  const AccountMoney& money_of(std::int64_t account_id) const;
  // The entry of the staged import's map for the line, if any.
  template <class Map>
  static const typename Map::mapped_type* found(const Map& map, std::uint64_t key) {
    if (map.empty()) return nullptr;
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }

  std::vector<AccountMoney> own_money_;  // of each staged account
  std::unordered_map<std::int64_t, AccountMoney> money_;  // of every account, by id
  std::optional<FxRates> fx_;
  // Keyed by the names as the staged rows hold them.
  std::unordered_map<std::string_view, std::optional<std::int64_t>> payee_ids_, category_ids_, tag_ids_;
  std::unordered_map<std::string_view, std::int64_t> transfer_ids_;
  const StagedImport* staged_ = nullptr;
};

// `included` holds the positions of the included rows; accounts created are counted in
// result.accounts_created. Makes only the categories that the file lists or its rows name.
std::expected<ResolvedNames, std::string> resolve_names(sqlite3* db, const StagedImport& staged,
                                                        const std::vector<std::size_t>& included, CommitResult& result);
