/*
 * Checks the fingerprint code against shared vectors in import_fingerprints.json: payee keys, the
 * key text of single transactions, and the hex of fingerprint values hashed from "key#n". add_row
 * turns each vector transaction into a StagedRow whose splits sit at the end of rows.splits, found
 * again through first_split and split_count. Two further tests stage rows by hand and run
 * fingerprint_rows. They check that rows sharing a key text in one account are numbered 0, 1, 2 in
 * row order, and that a colliding value in one account keeps only its first row's fingerprint,
 * whatever the thread count.
 */
#include "fast_import/import_fingerprint.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fast_import/qif_fields.h"
#include "fast_import/unicode_lower.h"

namespace {

// BRAMLOFT_FIXTURES comes from the build; json::parse throws on an absent or malformed file, which
// fails the test rather than skipping vectors.
nlohmann::json vectors() {
  std::ifstream in(std::string(BRAMLOFT_FIXTURES) + "/import_fingerprints.json");
  return nlohmann::json::parse(in);
}

// An absent member yields a default TextRef and adds nothing to rows.text; a present one must be a
// JSON string, or get<std::string> throws.
TextRef optional_member(StagedRows& rows, const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return TextRef{};
  return rows.text.add(it->get<std::string>());
}

// Adds the transaction of a vector to the rows, its texts to their text.
void add_row(StagedRows& rows, const nlohmann::json& t) {
  StagedRow row{};
  // Vector dates must be readable in date order 0; the result is dereferenced unchecked.
  row.date = *parse_qif_packed_date(t["date"].get<std::string>(), 0);
  row.amount = t["amount"];
  row.payee = optional_member(rows, t, "payee");
  row.memo = optional_member(rows, t, "memo");
  row.num = optional_member(rows, t, "num");
  // first_split is taken before this row's splits are pushed, so split_count is just the number
  // added here: with 3 splits already staged and 2 in the vector, first_split is 3 and split_count
  // 2.
  row.first_split = static_cast<std::uint32_t>(rows.splits.size());
  for (const auto& s : t.value("splits", nlohmann::json::array()))
    rows.splits.push_back(StagedSplit{optional_member(rows, s, "category"), optional_member(rows, s, "transfer"),
                                      optional_member(rows, s, "memo"), s["amount"]});
  row.split_count = static_cast<std::uint32_t>(rows.splits.size() - row.first_split);
  rows.list.push_back(row);
}

// The reference value is the hash of the key text joined to its per-key row number, e.g. "key#2"
// for the third row of a key.
std::uint32_t fingerprint_value(const std::string& text, unsigned n) {
  return fnv1a_utf16(kFnvOffsetBasis, text + "#" + std::to_string(n));
}

}  // namespace

TEST(ImportFingerprint, SharedVectors) {
  auto v = vectors();
  for (const auto& c : v["payee_keys"])
    EXPECT_EQ(payee_key(c["payee"].get<std::string>()), c["key"].get<std::string>()) << c["payee"];
  for (const auto& t : v["transactions"]) {
    StagedRows rows;
    add_row(rows, t);
    std::string key;
    // Account names are lowered before keying, as the vectors' keys expect.
    fingerprint_key(key, lower_text(t["account"].get<std::string>()), rows, rows[0]);
    EXPECT_EQ(key, t["key"].get<std::string>());
  }
  for (const auto& f : v["fingerprints"])
    EXPECT_EQ(fingerprint_hex(fingerprint_value(f["text"], f["n"])), f["import_fp"].get<std::string>()) << f["text"];
  EXPECT_EQ(payee_key(std::nullopt), "");
}

TEST(ImportFingerprint, RowsAreNumberedPerKeyAndCollisionsLoseTheirFingerprint) {
  auto v = vectors();
  StagedRows rows;
  for (const auto& t : v["transactions"]) add_row(rows, t);
  // Rows 0, 1 and 3 share a key text in account 0 (payees differ only in case and punctuation);
  // row 2 is the same transaction in account 1.
  rows.list.resize(3);
  // Row 3 copies row 0, so it shares key0 and, coming after rows 0 and 1, must be numbered 2.
  rows.list.push_back(rows[0]);
  rows[1].account = 0;
  rows[2].account = 1;
  // Row 4 copies row 2 with a new payee, so its key differs; only its opening_balance flag is
  // checked.
  rows.list.push_back(rows[2]);
  rows[4].payee = rows.text.add("Opening BALANCE");
  std::vector<std::string> keys = {"checking", "savings"};
  std::string key0, key2;
  fingerprint_key(key0, keys[0], rows, rows[0]);
  fingerprint_key(key2, keys[1], rows, rows[2]);
  // Three threads, yet numbering must still follow row order.
  fingerprint_rows(rows, keys, 3);
  EXPECT_EQ(import_fp_text(rows[0]), fingerprint_hex(fingerprint_value(key0, 0)));
  EXPECT_EQ(import_fp_text(rows[1]), fingerprint_hex(fingerprint_value(key0, 1)));
  EXPECT_EQ(import_fp_text(rows[3]), fingerprint_hex(fingerprint_value(key0, 2)));
  EXPECT_EQ(import_fp_text(rows[2]), fingerprint_hex(fingerprint_value(key2, 0)));
  EXPECT_FALSE(rows[0].opening_balance);
  EXPECT_TRUE(rows[4].opening_balance);
}

TEST(ImportFingerprint, SameValueInOneAccountKeepsOnlyTheFirst) {
  // Find two different key texts whose values collide, then stage them in one account and in two.
  std::unordered_map<std::uint32_t, std::int64_t> by_value;
  std::int64_t a = 0, b = 0;
  // Amounts rise until two key texts give the same 32-bit value at n = 0; the pigeonhole principle
  // bounds the loop.
  for (std::int64_t amount = 0;; ++amount) {
    StagedRows rows;
    StagedRow row{};
    row.date = pack_date(2024, 1, 1);
    row.amount = amount;
    std::string key;
    // An empty StagedRows supplies no texts, so the key differs only by amount.
    fingerprint_key(key, "x", rows, row);
    auto [it, added] = by_value.try_emplace(fingerprint_value(key, 0), amount);
    if (!added) {
      a = it->second, b = amount;
      break;
    }
  }
  auto make = [](std::int64_t amount, std::uint32_t account) {
    StagedRow row{};
    row.date = pack_date(2024, 1, 1);
    row.amount = amount;
    row.account = account;
    return row;
  };
  std::vector<std::string> keys = {"x", "x"};
  for (unsigned threads : {1u, 4u}) {
    StagedRows same;
    // Both rows in account 0: the later one loses its fingerprint.
    same.list = {make(a, 0), make(b, 0)};
    fingerprint_rows(same, keys, threads);
    EXPECT_TRUE(same[0].has_import_fp);
    EXPECT_FALSE(same[1].has_import_fp);
    StagedRows apart;
    // In different accounts each row is numbered alone, so both keep the same colliding value.
    apart.list = {make(a, 0), make(b, 1)};
    fingerprint_rows(apart, keys, threads);
    EXPECT_EQ(import_fp_text(apart[0]), import_fp_text(apart[1]));
  }
}
