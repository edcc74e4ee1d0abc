// The rows of one bulk import as the page sends them: six lists, each element a row of its table
// with the id the page gave it. Optional fields are NULL in the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ImportPayee {
  std::int64_t id = 0;
  std::string name;
};

struct ImportTag {
  std::int64_t id = 0;
  std::string name;
};

struct ImportTxn {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::string date;
  std::optional<std::string> num;
  std::optional<std::int64_t> payee_id;
  std::optional<std::string> memo;
  std::int64_t amount = 0;
  std::string status;
  std::optional<std::string> fitid;
  std::optional<std::int64_t> inv_id;
  std::optional<std::string> import_fp;
  std::optional<std::string> import_batch;
};

struct ImportSplit {
  std::int64_t id = 0;
  std::int64_t txn_id = 0;
  std::optional<std::int64_t> category_id;
  std::optional<std::int64_t> transfer_account_id;
  std::optional<std::int64_t> link_split_id;
  std::optional<std::string> memo;
  std::int64_t amount = 0;
};

struct ImportTxnTag {
  std::int64_t txn_id = 0;
  std::int64_t tag_id = 0;
};

struct ImportInv {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::string date;
  std::string action;
  std::int64_t security_id = 0;
  double qty = 0;
  double price = 0;
  std::int64_t amount = 0;
  std::int64_t fee = 0;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> memo;
  std::optional<std::string> fitid;
  std::optional<std::string> import_fp;
  std::optional<std::string> import_batch;
};

struct ImportPayload {
  std::vector<ImportPayee> payees;
  std::vector<ImportTag> tags;
  std::vector<ImportTxn> transactions;
  std::vector<ImportSplit> splits;
  std::vector<ImportTxnTag> txn_tags;
  std::vector<ImportInv> inv_txns;
};
