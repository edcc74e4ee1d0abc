#include "fast_import/import_fingerprint.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fast_import/unicode_lower.h"

namespace {

nlohmann::json vectors() {
  std::ifstream in(std::string(BRAMLOFT_FIXTURES) + "/import_fingerprints.json");
  return nlohmann::json::parse(in);
}

std::optional<std::string> optional_member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return it->get<std::string>();
}

StagedRow row_from(const nlohmann::json& t) {
  StagedRow row;
  row.date = t["date"];
  row.amount = t["amount"];
  row.payee = optional_member(t, "payee");
  row.memo = optional_member(t, "memo");
  row.num = optional_member(t, "num");
  for (const auto& s : t.value("splits", nlohmann::json::array()))
    row.splits.push_back(StagedSplit{optional_member(s, "category"), optional_member(s, "transfer"),
                                     optional_member(s, "memo"), s["amount"]});
  return row;
}

std::uint32_t fingerprint_value(const std::string& text, unsigned n) {
  return fnv1a_utf16(kFnvOffsetBasis, text + "#" + std::to_string(n));
}

}  // namespace

TEST(ImportFingerprint, SharedVectors) {
  auto v = vectors();
  for (const auto& c : v["payee_keys"])
    EXPECT_EQ(payee_key(c["payee"].get<std::string>()), c["key"].get<std::string>()) << c["payee"];
  for (const auto& t : v["transactions"]) {
    std::string key;
    fingerprint_key(key, lower_text(t["account"].get<std::string>()), row_from(t));
    EXPECT_EQ(key, t["key"].get<std::string>());
  }
  for (const auto& f : v["fingerprints"])
    EXPECT_EQ(fingerprint_hex(fingerprint_value(f["text"], f["n"])), f["import_fp"].get<std::string>()) << f["text"];
  EXPECT_EQ(payee_key(std::nullopt), "");
}

TEST(ImportFingerprint, RowsAreNumberedPerKeyAndCollisionsLoseTheirFingerprint) {
  auto v = vectors();
  std::vector<StagedRow> rows;
  for (const auto& t : v["transactions"]) rows.push_back(row_from(t));
  // Rows 0, 1 and 3 share a key text in account 0 (payees differ only in case and punctuation);
  // row 2 is the same transaction in account 1.
  rows.resize(3);
  rows.push_back(rows[0]);
  rows[1].account = 0;
  rows[2].account = 1;
  rows.push_back(rows[2]);
  rows[4].payee = "Opening BALANCE";
  std::vector<std::string> keys = {"checking", "savings"};
  std::string key0, key2;
  fingerprint_key(key0, keys[0], rows[0]);
  fingerprint_key(key2, keys[1], rows[2]);
  fingerprint_rows(rows, keys, 3);
  EXPECT_EQ(rows[0].import_fp, fingerprint_hex(fingerprint_value(key0, 0)));
  EXPECT_EQ(rows[1].import_fp, fingerprint_hex(fingerprint_value(key0, 1)));
  EXPECT_EQ(rows[3].import_fp, fingerprint_hex(fingerprint_value(key0, 2)));
  EXPECT_EQ(rows[2].import_fp, fingerprint_hex(fingerprint_value(key2, 0)));
  EXPECT_FALSE(rows[0].opening_balance);
  EXPECT_TRUE(rows[4].opening_balance);
}

TEST(ImportFingerprint, SameValueInOneAccountKeepsOnlyTheFirst) {
  // Find two different key texts whose values collide, then stage them in one account and in two.
  std::unordered_map<std::uint32_t, std::int64_t> by_value;
  std::int64_t a = 0, b = 0;
  for (std::int64_t amount = 0;; ++amount) {
    StagedRow row;
    row.date = "2024-01-01";
    row.amount = amount;
    std::string key;
    fingerprint_key(key, "x", row);
    auto [it, added] = by_value.try_emplace(fingerprint_value(key, 0), amount);
    if (!added) {
      a = it->second, b = amount;
      break;
    }
  }
  auto make = [](std::int64_t amount, std::size_t account) {
    StagedRow row;
    row.date = "2024-01-01";
    row.amount = amount;
    row.account = account;
    return row;
  };
  std::vector<std::string> keys = {"x", "x"};
  for (unsigned threads : {1u, 4u}) {
    std::vector<StagedRow> same = {make(a, 0), make(b, 0)};
    fingerprint_rows(same, keys, threads);
    EXPECT_TRUE(same[0].import_fp.has_value());
    EXPECT_FALSE(same[1].import_fp.has_value());
    std::vector<StagedRow> apart = {make(a, 0), make(b, 1)};
    fingerprint_rows(apart, keys, threads);
    EXPECT_EQ(apart[0].import_fp, apart[1].import_fp);
  }
}
