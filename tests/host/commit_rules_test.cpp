// The rules of the commit's rows and names, its amounts in each account's currency, the
// balance snapshots it writes, its undo text and its records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commit_fixtures.h"
#include "fast_import/commit_snapshots.h"
#include "fast_import/commit_undo_entry.h"
#include "fast_import/import_env.h"
#include "temp_folder.h"

namespace {

// A QIF bank account header with the given name, followed by the body's entries.
std::string account_file(std::string_view name, std::string_view body) {
  return fmt::format("!Account\nN{0}\nTBank\n^\n!Type:Bank\n{1}", name, body);
}

// Stages the text and commits it with default options and no progress.
std::expected<CommitResult, CommitError> commit_text(sqlite3* db, const std::string& qif) {
  StagedImport staged = stage_text(db, qif);
  return commit_import(db, staged, options_with(), no_progress());
}

TEST(CommitRows, FollowTheInlineTransferAndOpeningBalanceRules) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, "INSERT INTO accounts (name, type) VALUES ('Savings', 'savings'); INSERT INTO payees (name) VALUES "
              "('Shop');");
  // Entries: an opening balance naming its own account, a categorised and tagged row, a
  // single-split row with a padded payee, a transfer to an existing account written in lower case,
  // and a split with a transfer part.
  auto result = commit_text(db, account_file("Checking",
                                             "D1/1/2024\nT100.00\nPOpening Balance\nL[Checking]\n^\n"
                                             "D1/2/2024\nT-10.00\nPShop\nLFood/Trip\n^\n"
                                             "D1/3/2024\nT-20.00\nP  shop  \nSFood\nEWith memo\n$-20.00\n^\n"
                                             "D1/4/2024\nT-30.00\nPMove\nL[savings]\n^\n"
                                             "D1/5/2024\nT-40.00\nPSplit shop\nSFood/Trip\n$-15.00\nS[Savings]\n"
                                             "ETo savings\n$-25.00\n^\n"));
  ASSERT_TRUE(result) << result.error().message;
  // Checking is the only account created; Savings is matched by name despite the lower-case
  // transfer.
  EXPECT_EQ(result->accounts_created, 1u);
  EXPECT_EQ(result->counterparts, 2u);
  // The opening balance keeps no category and is not inline; only the plain categorised row is
  // inline; "  shop  " resolves to the existing Shop; each transfer gains a counterpart in Savings
  // for its own amount.
  EXPECT_EQ(dump_rows(db, "SELECT t.id, a.name, t.date, t.amount, t.inl, c.name, p.name, t.memo FROM transactions t "
                          "JOIN accounts a ON a.id = t.account_id LEFT JOIN categories c ON c.id = t.category_id LEFT "
                          "JOIN payees p ON p.id = t.payee_id ORDER BY t.id"),
            "1|Checking|2024-01-01|10000|0|∅|Opening Balance|∅\n"
            "2|Checking|2024-01-02|-1000|1|Food|Shop|∅\n"
            "3|Checking|2024-01-03|-2000|0|∅|Shop|∅\n"
            "4|Checking|2024-01-04|-3000|0|∅|Move|∅\n"
            "5|Checking|2024-01-05|-4000|0|∅|Split shop|∅\n"
            "6|Savings|2024-01-04|3000|0|∅|Move|∅\n"
            "7|Savings|2024-01-05|2500|0|∅|Split shop|∅\n");
  // Transfer splits link both ways, 3 with 6 and 5 with 7; the opening balance's split transfers
  // to Checking itself with no link.
  EXPECT_EQ(dump_rows(db, "SELECT s.id, s.txn_id, c.name, a.name, s.link_split_id, s.memo, s.amount FROM splits s "
                          "LEFT JOIN categories c ON c.id = s.category_id LEFT JOIN accounts a ON a.id = "
                          "s.transfer_account_id ORDER BY s.id"),
            "1|1|∅|Checking|∅|∅|10000\n"
            "2|3|Food|∅|∅|With memo|-2000\n"
            "3|4|∅|Savings|6|∅|-3000\n"
            "4|5|Food|∅|∅|∅|-1500\n"
            "5|5|∅|Savings|7|To savings|-2500\n"
            "6|6|∅|Checking|3|∅|3000\n"
            "7|7|∅|Checking|5|To savings|2500\n");
  // Only the two entries with /Trip carry the tag.
  EXPECT_EQ(dump_rows(db, "SELECT txn_id, name FROM txn_tags JOIN tags ON tags.id = tag_id ORDER BY txn_id"),
            "2|Trip\n5|Trip\n");
  EXPECT_EQ(rule_breaches(db), "");
}

TEST(CommitRows, WriteAnIncludedDuplicateWithoutFingerprint) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  std::string qif = generate_qif({.transactions = 200, .seed = 2});
  ASSERT_TRUE(commit_text(books.get(), qif));
  StagedImport again = stage_text(books.get(), qif);
  ASSERT_GT(again.summary.duplicate, 0u);
  // Includes only the rows staged as duplicates.
  for (StagedRow& row : again.rows) row.include = row.status == RowStatus::duplicate;
  auto result = commit_import(books.get(), again, options_with(), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->transactions, again.summary.duplicate);
  EXPECT_EQ(query_number(books.get(), fmt::format("SELECT COUNT(*) FROM transactions WHERE import_batch = '{}' AND "
                                                  "import_fp IS NOT NULL",
                                                  result->batch)),
            0);
}

TEST(CommitNames, ResolveCategoriesPayeesAndTransferAccounts) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, "INSERT INTO categories (name, is_income) VALUES ('Income', 1); INSERT INTO payees (name) VALUES ('Shop');");
  std::string body;
  // Category texts: nested under an existing income category, income-like and other words, padded
  // and empty path parts, a lone colon, and income-like names on their own; every entry has a
  // blank payee.
  for (std::string_view category : {"Income:Bonus", "Salary", "Salary_x", "Wages2", "Wages-Bonus", " : Food :: Groceries ", ":",
                                    "Interest Income:Bank", "PAYCHECK", "Bonus", "Dividend Income"})
    body += fmt::format("D1/2/2024\nT-1.00\nP   \nL{}\n^\n", category);
  // A padded upper-case payee and a transfer to an account that does not exist yet.
  body += "D1/3/2024\nT-1.00\nP SHOP \nL[Brand New]\n^\n";
  auto result = commit_text(db, account_file("Checking", body));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->accounts_created, 2u);
  // Paths print as parent:child; Salary and Wages-Bonus are marked income while Salary_x and
  // Wages2 are not, and the padded path becomes Food with the child Groceries.
  EXPECT_EQ(dump_rows(db, "SELECT COALESCE(p.name || ':', '') || c.name, c.is_income FROM categories c LEFT JOIN "
                          "categories p ON p.id = c.parent_id ORDER BY c.id"),
            "Income|1\nIncome:Bonus|1\nSalary|1\nSalary_x|0\nWages2|0\nWages-Bonus|1\nFood|0\nFood:Groceries|0\n"
            "Interest Income|1\nInterest Income:Bank|1\nPAYCHECK|1\nBonus|1\nDividend Income|1\n");
  // Each row takes its leaf category: the Food:Groceries row gets 8 and the lone colon none; blank
  // payees stay NULL and " SHOP " resolves to Shop.
  EXPECT_EQ(dump_rows(db, "SELECT payee_id, category_id FROM transactions WHERE account_id = 1 ORDER BY id"),
            "∅|2\n∅|3\n∅|4\n∅|5\n∅|6\n∅|8\n∅|∅\n∅|10\n∅|11\n∅|12\n∅|13\n1|∅\n");
  // The transfer created Brand New as a checking account.
  EXPECT_EQ(dump_rows(db, "SELECT name, type FROM accounts ORDER BY id"), "Checking|checking\nBrand New|checking\n");
}

TEST(CommitNames, RecreateAnAccountDeletedSinceStaging) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, "INSERT INTO accounts (name, type) VALUES ('Checking', 'checking')");
  StagedImport staged = stage_text(db, account_file("Checking", "D1/2/2024\nT-1.00\nPShop\nLFood\n^\n"));
  // Staging matched the existing account as id 1.
  ASSERT_EQ(staged.accounts.front().existing_id, 1);
  // The account disappears between staging and commit.
  run_sql(db, "DELETE FROM accounts");
  auto result = commit_import(db, staged, options_with(), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  // The commit creates Checking again rather than writing to the deleted id.
  EXPECT_EQ(result->accounts_created, 1u);
  EXPECT_EQ(dump_rows(db, "SELECT a.name, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id"),
            "Checking|-100\n");
  EXPECT_EQ(rule_breaches(db), "");
}

struct DigitsCase {
  const char* currency;
  const char* qif_amount;
  std::int64_t stored;
};

class CommitAmounts : public testing::TestWithParam<DigitsCase> {};

TEST_P(CommitAmounts, AreInTheMinorUnitsOfTheAccountsCurrency) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, fmt::format("INSERT INTO accounts (name, type, currency) VALUES ('Foreign', 'checking', '{}')",
                          GetParam().currency));
  auto result = commit_text(db, account_file("Foreign", fmt::format("D1/5/2024\nT{}\nPShop\nLFood\n^\n",
                                                                    GetParam().qif_amount)));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(dump_rows(db, "SELECT amount FROM transactions"), fmt::format("{}\n", GetParam().stored));
  EXPECT_EQ(rule_breaches(db), "");
}

// Cents for USD and EUR, none for JPY and KRW, three digits for BHD; the currency code is matched
// regardless of case, and halves go up: 1.50 yen is 2 and -1.50 is -1.
INSTANTIATE_TEST_SUITE_P(Currencies, CommitAmounts,
                         testing::Values(DigitsCase{"USD", "-123.45", -12345}, DigitsCase{"JPY", "-123.45", -123},
                                         DigitsCase{"jpy", "1.50", 2}, DigitsCase{"JPY", "-1.50", -1},
                                         DigitsCase{"KRW", "12345.00", 12345}, DigitsCase{"BHD", "1.50", 1500},
                                         DigitsCase{"EUR", "0.01", 1}));

// What arrives is the amount booked on this side converted as the page's import converts it:
// without a rate, ¥100 (the ¥100.50 of the file in yen's digits) is $100.00.
TEST(CommitAmounts, OfATransferAreInEachSidesCurrency) {
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, "INSERT INTO accounts (name, type, currency) VALUES ('Yen', 'checking', 'JPY'), ('Dinar', 'checking', "
              "'BHD')");
  // A transfer to Dollars, an account not yet in the file, and one to the dinar account.
  auto result = commit_text(db, account_file("Yen", "D1/6/2024\nT-100.50\nPMove\nL[Dollars]\n^\n"
                                                    "D1/7/2024\nT-2.00\nPMove\nL[Dinar]\n^\n"));
  ASSERT_TRUE(result) << result.error().message;
  // Each side's transaction equals its splits: Yen books -100 and -2, Dollars receives 10000, and
  // Dinar receives 2000, which is 2 in its three digits.
  EXPECT_EQ(dump_rows(db, "SELECT a.name, t.amount, (SELECT SUM(amount) FROM splits WHERE txn_id = t.id) FROM "
                          "transactions t JOIN accounts a ON a.id = t.account_id ORDER BY t.id"),
            "Yen|-100|-100\nYen|-2|-2\nDollars|10000|10000\nDinar|2000|2000\n");
  // Yen's balance is -100 + -2; accounts list by id, so the created Dollars comes after Dinar.
  EXPECT_EQ(dump_rows(db, "SELECT name, balance_cached FROM accounts ORDER BY id"),
            "Yen|-102\nDinar|2000\nDollars|10000\n");
}

struct SnapshotCase {
  const char* name;
  const char* setup;
  std::optional<std::string> changed;  // account 1's earliest changed date
  std::optional<std::string> start;
  const char* today;
  const char* expected;  // account 1's snapshots after the rebuild
};

class SnapshotRebuild : public testing::TestWithParam<SnapshotCase> {};

TEST_P(SnapshotRebuild, WritesMonthEndsUpToToday) {
  const SnapshotCase& c = GetParam();
  TempFolder folder;
  auto books = open_books(folder / "books.sqlite3");
  sqlite3* db = books.get();
  run_sql(db, std::string("INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking');") + c.setup);
  std::unordered_map<std::int64_t, std::string> changed;
  if (c.changed) changed[1] = *c.changed;
  // Only account 1 gets a changed date, and only when the case gives one.
  auto written = rebuild_balance_snapshots(db, changed, {}, c.start, c.today);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(dump_rows(db, "SELECT asof, balance FROM balance_snapshots WHERE account_id = 1 ORDER BY asof"), c.expected);
}

// Four transactions, with snapshots that are right for January and February but wrong from March.
constexpr const char* kStaleSnapshots =
    "INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-01-15', 100), (1, '2024-02-10', 200), (1, "
    "'2024-03-10', 50), (1, '2024-04-02', 7);"
    "DELETE FROM balance_snapshots; INSERT INTO balance_snapshots VALUES (1, '2024-01-31', 100), (1, '2024-02-29', "
    "300), (1, '2024-03-31', 999), (1, '2024-04-30', 999), (1, '2024-05-31', 999);";

// From a change on 2024-03-10, January and February stay at 100 and 300 while later months
// recompute to 350 and 357 with a last snapshot on today; an untouched account continues from its
// last snapshot; one in today's month or after today is left alone; leap years give February 28,
// 29 and 28; without a start nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRebuild,
    testing::Values(
        SnapshotCase{"RewritesFromTheChangedMonth", kStaleSnapshots, "2024-03-10", "2024-01-15", "2024-06-15",
                     "2024-01-31|100\n2024-02-29|300\n2024-03-31|350\n2024-04-30|357\n2024-05-31|357\n2024-06-15|357\n"},
        SnapshotCase{"ExtendsAnUntouchedAccount", "INSERT INTO balance_snapshots VALUES (1, '2024-03-31', 40);",
                     std::nullopt, "2024-01-01", "2024-06-15",
                     "2024-03-31|40\n2024-04-30|40\n2024-05-31|40\n2024-06-15|40\n"},
        SnapshotCase{"LeavesASnapshotOfThisMonth", "INSERT INTO balance_snapshots VALUES (1, '2024-06-10', 40);",
                     std::nullopt, "2024-01-01", "2024-06-15", "2024-06-10|40\n"},
        SnapshotCase{"LeavesASnapshotOfToday", "INSERT INTO balance_snapshots VALUES (1, '2024-06-20', 40);",
                     std::nullopt, "2024-01-01", "2024-06-15", "2024-06-20|40\n"},
        SnapshotCase{"StartsAtZeroBeforeTheFirstTransaction",
                     "INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-02-10', 5); DELETE FROM "
                     "balance_snapshots;",
                     std::nullopt, "2023-12-05", "2024-03-01", "2023-12-31|0\n2024-01-31|0\n2024-02-29|5\n2024-03-01|5\n"},
        SnapshotCase{"Leap1900", "", std::nullopt, "1900-02-10", "1900-03-05", "1900-02-28|0\n1900-03-05|0\n"},
        SnapshotCase{"Leap2000", "", std::nullopt, "2000-02-10", "2000-03-05", "2000-02-29|0\n2000-03-05|0\n"},
        SnapshotCase{"Leap2023", "", std::nullopt, "2023-02-10", "2023-03-05", "2023-02-28|0\n2023-03-05|0\n"},
        SnapshotCase{"WithoutStart", "", std::nullopt, std::nullopt, "2024-06-15", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportUndoText, IsThePagesTextWithQuotesDoubled) {
  // Quotes in the batch are doubled, as in 'it''s'; a negative id threshold such as -3 is written
  // as id > 0.
  EXPECT_EQ(build_import_undo_sql("it's", -3),
            "DELETE FROM balance_snapshots;"
            "DELETE FROM txn_tags WHERE txn_id IN (SELECT id FROM transactions WHERE id > 0 AND import_batch='it''s');"
            "DELETE FROM splits WHERE txn_id IN (SELECT id FROM transactions WHERE id > 0 AND import_batch='it''s');"
            "DELETE FROM transactions WHERE id > 0 AND import_batch='it''s';"
            "DELETE FROM lot_picks WHERE sell_id IN (SELECT id FROM inv_txns WHERE import_batch='it''s') OR lot_id IN "
            "(SELECT id FROM inv_txns WHERE import_batch='it''s');"
            "DELETE FROM inv_txns WHERE import_batch='it''s';"
            "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = "
            "accounts.id), 0)");
  // A positive threshold is kept as given.
  EXPECT_NE(build_import_undo_sql("b", 41).find("WHERE id > 41 AND import_batch='b'"), std::string::npos);
}

TEST(CommitRecords, BatchIdsAndResultText) {
  // Two fresh batch ids differ, and each starts with f and continues in lower-case letters and
  // digits only.
  std::string a = new_batch_id(), b = new_batch_id();
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    EXPECT_EQ(id.front(), 'f');
    EXPECT_EQ(id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 1), std::string::npos) << id;
  }
  CommitResult result;
  result.batch = "f1";
  result.ms = {{"prepare", 1.5}};
  result.total_ms = std::numeric_limits<double>::quiet_NaN();
  // A NaN total_ms is written as null, with the keys in this fixed order.
  EXPECT_EQ(commit_result_to_json(result),
            R"({"transactions":0,"counterparts":0,"skipped":0,"accounts_created":0,"batch":"f1",)"
            R"("ms":[["prepare",1.5]],"total_ms":null,"journal":"","rebuilt_indexes":false})");
}

TEST(ImportEnv, NumbersAreAnOptionalPlusAndDigits) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // Only digits after an optional plus pass; a leading space, a minus, letters, empty text, a lone
  // plus and trailing junk fail, and 18446744073709551615 is the largest accepted, one more
  // overflowing.
  for (auto [text, value] : {Case{"+250", 250}, Case{"250", 250}, Case{" 250", std::nullopt}, Case{"-5", std::nullopt},
                             Case{"abc", std::nullopt}, Case{"", std::nullopt}, Case{"+", std::nullopt},
                             Case{"3x", std::nullopt}, Case{"18446744073709551615", 18446744073709551615ull},
                             Case{"18446744073709551616", std::nullopt}})
    EXPECT_EQ(parse_env_number(text), value) << text;
}

}  // namespace
