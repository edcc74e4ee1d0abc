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
#include <vector>

#include <sqlite3.h>

#include "fast_import/commit_result.h"
#include "fast_import/staged_import.h"

struct ResolvedLine {
  std::optional<std::int64_t> category_id;
  bool is_transfer = false;
  std::int64_t transfer_account_id = 0;  // meaningful only for a transfer
  std::int64_t amount = 0;               // minor units of the row's account
  std::int64_t counter_amount = 0;       // a transfer's other side, in minor units of the other account
};

struct ResolvedRow {
  std::optional<std::int64_t> payee_id;
  std::vector<ResolvedLine> lines;  // one per split line, or one built from the row itself
  std::vector<std::int64_t> tag_ids;
  std::int64_t amount = 0;  // the sum of the lines' amounts
};

struct ResolvedImport {
  std::vector<std::int64_t> account_ids;  // one per staged account
  std::vector<ResolvedRow> rows;          // one per included row, in staged order
};

// `included` holds the positions of the included rows; accounts created are counted in
// result.accounts_created. Also makes sure "Income:Dividends" exists as an income category.
std::expected<ResolvedImport, std::string> resolve_names(sqlite3* db, const StagedImport& staged,
                                                         const std::vector<std::size_t>& included,
                                                         CommitResult& result);
