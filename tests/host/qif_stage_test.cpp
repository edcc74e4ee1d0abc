#include "fast_import/stage_import.h"

#include "fast_import/import_rules.h"

#include <gtest/gtest.h>

#include "qif_stage_fixtures.h"
#include "staged_row_texts.h"

namespace {

struct ProgressLog {
  std::vector<std::pair<std::string, double>> reports;
  ImportProgressSink sink() {
    return [this](std::string_view stage, double frac) { reports.emplace_back(stage, frac); };
  }
};

StagedImport stage(sqlite3* db, const std::string& qif, ProgressLog* log = nullptr) {
  ProgressLog ignored;
  auto staged = stage_import(db, parse_qif(qif, 0), 1.5, (log ? log : &ignored)->sink());
  EXPECT_TRUE(staged) << staged.error();
  return staged ? std::move(*staged) : StagedImport{};
}

std::string bank(const std::string& account, const std::string& records) {
  return "!Account\nN" + account + "\nTBank\n^\n!Type:Bank\n" + records;
}

struct Outcome {
  std::string status;
  std::optional<std::string> note;
  bool include;
  bool operator==(const Outcome&) const = default;
};

std::vector<Outcome> outcomes(const StagedImport& staged) {
  std::vector<Outcome> out;
  for (const auto& row : staged.rows)
    out.push_back({std::string(status_text(row.status)), text_of(staged.rows, row.note), row.include});
  return out;
}

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.status << " / " << o.note.value_or("<none>") << " / " << o.include;
}

}  // namespace

TEST(StageImport, MatchesAccountsAndReportsSummary) {
  auto db = schema_db();
  add_account(db.get(), 7, "Checking");
  ProgressLog log;
  auto staged = stage(db.get(),
                      bank("CHECKING", "D1/5/24\nT-5\n^\n") + "!Account\nNCard\nTCCard\n^\n!Type:CCard\nD1/6/24\nT-7\n^\n"
                      "!Type:Bank\nD13/45/24\n^\n",
                      &log);
  const std::vector<StageAccount> accounts = {{7, "Checking", "checking", 0, 1}, {std::nullopt, "Card", "credit", 1, 1}};
  EXPECT_EQ(staged.accounts, accounts);
  EXPECT_EQ(staged.summary.accounts, accounts);
  EXPECT_EQ(staged.summary.total, 2u);
  EXPECT_EQ(staged.summary.new_rows, 2u);
  EXPECT_EQ(staged.summary.warnings.size(), 1u);
  EXPECT_EQ(staged.summary.parse_ms, 1.5);
  std::vector<std::string> parts;
  for (const auto& [name, ms] : staged.summary.parts) parts.push_back(name);
  EXPECT_EQ(parts, (std::vector<std::string>{"accounts_rules", "fp_keys_parallel", "fingerprints", "rows", "classify"}));
  ASSERT_EQ(log.reports.size(), 3u);
  EXPECT_EQ(log.reports.front(), std::make_pair(std::string("stage"), 0.0));
  EXPECT_EQ(log.reports.back(), std::make_pair(std::string("staged"), 1.0));
  // An unnamed account of an empty file is shown as "Imported".
  auto unnamed = stage(db.get(), "!Type:Bank\nD1/5/24\nT-5\n^\n");
  EXPECT_EQ(unnamed.accounts.at(0).name, "Imported");
}

TEST(StageImport, DuplicatesAgainstExistingTransactions) {
  auto db = schema_db();
  add_account(db.get(), 1, "Checking");
  add_txn(db.get(), 1, "2024-01-10", -1000, "");                  // same day, no payee
  add_txn(db.get(), 1, "2024-01-10", -1000, "");
  add_txn(db.get(), 1, "2024-02-10", -2000, "Joe's Café #12");    // same day, payee differs only in case and marks
  add_txn(db.get(), 1, "2024-03-07", -3000, "Hardware Store");    // 3 days before
  add_txn(db.get(), 1, "2024-04-06", -4000, "Far Away");          // 4 days before
  add_txn(db.get(), 1, "2024-05-10", -5000, "Someone Else");      // same day, other payee: possible
  auto staged = stage(db.get(), bank("Checking",
                                     "D1/10/24\nT-10\nPAny payee\n^\n"
                                     "D1/10/24\nT-10\nPAny payee\n^\n"
                                     "D1/10/24\nT-10\nPAny payee\n^\n"
                                     "D2/10/24\nT-20\nPJOES CAF 12\n^\n"
                                     "D3/10/24\nT-30\nPHardware\n^\n"
                                     "D4/10/24\nT-40\nPFar\n^\n"
                                     "D5/10/24\nT-50\nPMe\n^\n"));
  const std::vector<Outcome> expected = {
      {"duplicate", "Same date, amount and payee", false},
      {"duplicate", "Same date, amount and payee", false},
      {"new", std::nullopt, true},  // both existing ones are used
      {"duplicate", "Same date, amount and payee", false},
      {"possible", "Looks like 2024-03-07 Hardware Store", false},
      {"new", std::nullopt, true},
      {"possible", "Looks like 2024-05-10 Someone Else", false},
  };
  EXPECT_EQ(outcomes(staged), expected);
  EXPECT_EQ(staged.summary.duplicate, 3u);
  EXPECT_EQ(staged.summary.possible, 2u);
  EXPECT_EQ(staged.summary.new_rows, 2u);
}

TEST(StageImport, ComparesAmountsInTheAccountsOwnDigits) {
  auto db = schema_db();
  run_test_sql(db.get(), "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Yen', 'checking', 'JPY'),"
                         " (2, 'Dinar', 'checking', 'BHD')");
  add_txn(db.get(), 1, "2024-01-10", -123, "");
  add_txn(db.get(), 2, "2024-01-10", -1500, "");
  auto staged = stage(db.get(), bank("Yen", "D1/10/24\nT-123.45\n^\n") + bank("Dinar", "D1/10/24\nT-1.50\n^\n"));
  const std::vector<Outcome> expected = {
      {"duplicate", "Same date, amount and payee", false},
      {"duplicate", "Same date, amount and payee", false},
  };
  EXPECT_EQ(outcomes(staged), expected);
}

TEST(StageImport, FirstExistingMatchMeansLowestId) {
  auto db = schema_db();
  add_account(db.get(), 1, "Checking");
  add_txn(db.get(), 1, "2024-01-12", -100, "Later date, lower id");
  add_txn(db.get(), 1, "2024-01-10", -100, "Earlier date, higher id");
  auto staged = stage(db.get(), bank("Checking", "D1/11/24\nT-1\nPZ\n^\nD1/11/24\nT-1\nPZ\n^\n"));
  EXPECT_EQ(outcomes(staged)[0].note, "Looks like 2024-01-12 Later date, lower id");
  EXPECT_EQ(outcomes(staged)[1].note, "Looks like 2024-01-10 Earlier date, higher id");
}

// A file of an earlier build may hold two accounts whose names share a key: a section spelt as
// one of them goes there, one in other capitals to the first stored.
TEST(StageImport, MatchesAnAccountSpeltAsOneOfTwoOfOneKey) {
  auto db = schema_db();
  add_account(db.get(), 1, "Épargne");
  add_account(db.get(), 2, "épargne");
  add_account(db.get(), 3, "Kırtasiye");
  auto exact = stage(db.get(), bank("épargne", "D1/5/24\nT-5\n^\n"));
  EXPECT_EQ(exact.accounts.at(0).existing_id, 2);
  EXPECT_EQ(exact.accounts.at(0).name, "épargne");
  EXPECT_EQ(stage(db.get(), bank("ÉPARGNE", "D1/5/24\nT-5\n^\n")).accounts.at(0).existing_id, 1);
  EXPECT_EQ(stage(db.get(), bank("KIRTASİYE", "D1/5/24\nT-5\n^\n")).accounts.at(0).existing_id, 3);
}

TEST(StageImport, RestagingCommittedRowsFindsTheirFingerprints) {
  auto db = schema_db();
  add_account(db.get(), 1, "Checking");
  const std::string qif = bank("Checking", "D1/10/24\nT-10\nPShop\n^\nD1/10/24\nT-10\nPShop\n^\nD1/11/24\nT-10\nPShop\n^\n");
  auto first = stage(db.get(), qif);
  for (const auto& row : all_row_texts(first.rows)) add_txn(db.get(), 1, row.date, row.amount, *row.payee, *row.import_fp);
  // A hand-made entry with the same date and amount must not take the place of a fingerprint match.
  add_txn(db.get(), 1, "2024-01-10", -1000, "");
  auto second = stage(db.get(), qif);
  for (std::size_t i = 0; i < second.rows.size(); ++i) {
    EXPECT_EQ(import_fp_text(second.rows[i]), import_fp_text(first.rows[i]));
    EXPECT_EQ(outcomes(second)[i], (Outcome{"duplicate", "Same import fingerprint", false})) << i;
  }
  // Rows of accounts that do not exist are never duplicates.
  auto elsewhere = stage(db.get(), bank("Other", "D1/10/24\nT-10\nPShop\n^\n"));
  EXPECT_EQ(elsewhere.rows[0].status, RowStatus::new_row);
}

TEST(StageImport, PairsTransferSidesWithinTheFile) {
  auto db = schema_db();
  auto staged = stage(db.get(),
                      bank("Checking",
                           "D3/1/24\nT-50\nL[Savings]\nC*\n^\n"           // 0: plain payment, first side
                           "D3/2/24\nT-70\nL[Checking]\n^\n"              // 1: transfer to itself: ignored
                           "D3/3/24\nT-90\nSFood\n$-10\nS[Savings]\n$-80\n^\n") +  // 2: split with a transfer leg
                          bank("Savings",
                               "D3/1/24\nT50\nL[checking]\nCX\n^\n"      // 3: second side of 0
                               "D3/3/24\nT80\nL[Checking]\nC*\n^\n"));   // 4: second side of the split row's leg
  const std::vector<Outcome> expected = {
      {"new", std::nullopt, true},
      {"new", std::nullopt, true},
      {"new", std::nullopt, true},
      {"counterpart", "Other side of transfer from checking", false},
      {"counterpart", "Other side of transfer from Checking", false},
  };
  EXPECT_EQ(outcomes(staged), expected);
  auto rows = all_row_texts(staged.rows);
  EXPECT_EQ(rows[0].counter_status, "R");
  EXPECT_EQ(rows[2].counter_status, "c");
  EXPECT_EQ(rows[1].counter_status, std::nullopt);

  // The plain side earlier in the file, the split row later: the plain side becomes the counterpart.
  auto split_later = stage(db.get(), bank("Savings", "D3/3/24\nT80\nL[Checking]\nC*\n^\n") +
                                         bank("Checking", "D3/3/24\nT-90\nSFood\n$-10\nS[Savings]\n$-80\n^\n"));
  EXPECT_EQ(outcomes(split_later)[0], (Outcome{"counterpart", "Other side of a split transfer in Checking", false}));
  EXPECT_EQ(split_later.rows[1].status, RowStatus::new_row);
  EXPECT_EQ(row_texts(split_later.rows, split_later.rows[1]).counter_status, "c");
  EXPECT_EQ(split_later.summary.counterpart, 1u);
}

TEST(StageImport, TransferSidesPairOnlyBetweenTheTwoAccountsTheyName) {
  // Joined with "|", the first row's leg (p to q|r) and the second's (q to r|p) would read alike.
  auto db = schema_db();
  auto staged = stage(db.get(), bank("p", "D3/1/24\nT-5\nL[q|r]\n^\n") + bank("q", "D3/1/24\nT5\nL[r|p]\n^\n"));
  EXPECT_EQ(outcomes(staged), (std::vector<Outcome>{{"new", std::nullopt, true}, {"new", std::nullopt, true}}));
}

TEST(StageImport, PairsTransferSidesBetweenTwoCurrenciesByDirection) {
  auto db = schema_db();
  add_account(db.get(), 1, "Checking");
  add_account(db.get(), 2, "Euro");
  run_test_sql(db.get(), "UPDATE accounts SET currency = 'EUR' WHERE id = 2");
  auto staged = stage(db.get(),
                      bank("Checking",
                           "D1/11/24\nT-110\nL[Euro]\nC*\n^\n"                    // 0: paired with 4
                           "D1/12/24\nT-130\nSFood\n$-20\nS[Euro]\n$-110\n^\n"     // 1: its line paired with 5
                           "D1/13/24\nT-110\nL[Euro]\n^\n"                         // 2: paired with 6, one of two
                           "D1/13/24\nT-220\nL[Euro]\n^\n") +                      // 3: paired with 7
                          bank("Euro",
                               "D1/11/24\nT100\nL[Checking]\nCX\n^\n"
                               "D1/12/24\nT100\nL[Checking]\n^\n"
                               "D1/13/24\nT100\nL[Checking]\n^\n"
                               "D1/13/24\nT200\nL[Checking]\n^\n"
                               "D1/14/24\nT100\nL[Checking]\n^\n"));               // 8: no other side: new
  const Outcome plain{"counterpart", "Other side of transfer from Checking", false};
  const Outcome fresh{"new", std::nullopt, true};
  EXPECT_EQ(outcomes(staged), (std::vector<Outcome>{fresh, fresh, fresh, fresh, plain, plain, plain, plain, fresh}));
  EXPECT_EQ(row_texts(staged.rows, staged.rows[0]).counter_status, "R");
  // What arrives in euros is each euro side's own amount, by line.
  const std::unordered_map<std::uint64_t, std::int64_t> arriving = {{transfer_line_key(0, 0), 10000},
                                                                    {transfer_line_key(1, 1), 10000},
                                                                    {transfer_line_key(2, 0), 10000},
                                                                    {transfer_line_key(3, 0), 20000}};
  EXPECT_EQ(staged.counter_amounts, arriving);
  EXPECT_EQ(staged.summary.warnings,
            (std::vector<std::string>{"More than one line could be the other side of a transfer between Checking and Euro "
                                      "on 2024-01-13: paired Checking -110.00 with Euro 100.00; Checking -220.00 with Euro "
                                      "200.00. Check them after import"}));

  // The plain side first: the split row's line takes it whatever its amount, and its amount.
  auto split_later = stage(db.get(), bank("Euro", "D1/12/24\nT100\nL[Checking]\n^\n") +
                                         bank("Checking", "D1/12/24\nT-130\nSFood\n$-20\nS[Euro]\n$-110\n^\n"));
  EXPECT_EQ(outcomes(split_later)[0], (Outcome{"counterpart", "Other side of a split transfer in Checking", false}));
  EXPECT_EQ(split_later.counter_amounts, (std::unordered_map<std::uint64_t, std::int64_t>{{transfer_line_key(1, 1), 10000}}));

  // Between two accounts of one currency the amounts must agree, as before.
  run_test_sql(db.get(), "UPDATE accounts SET currency = 'USD' WHERE id = 2");
  auto one_currency = stage(db.get(), bank("Checking", "D1/11/24\nT-110\nL[Euro]\n^\n") +
                                          bank("Euro", "D1/11/24\nT100\nL[Checking]\n^\n"));
  EXPECT_EQ(outcomes(one_currency), (std::vector<Outcome>{fresh, fresh}));
  EXPECT_TRUE(one_currency.counter_amounts.empty());
}

// Where more than one line could be the other side, what the lines say decides and the choice is
// told, whatever the order of the sections; two lines of one currency that differ in amount look
// like one transfer between currencies and are told too.
TEST(StageImport, TellsEveryChoiceOfAnOtherSide) {
  auto db = schema_db();
  run_test_sql(db.get(), "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Checking', 'checking', 'USD'), "
                         "(2, 'Euro', 'checking', 'EUR'); INSERT INTO fx_rates VALUES ('EUR', '2024-01-01', 1.1)");
  struct Case {
    std::string qif;
    std::vector<std::string> warnings;
  };
  const std::string checking_first = bank("Checking", "D3/01/24\nT-110\nL[Euro]\n^\n");
  const std::string two_euro_lines = bank("Euro", "D3/01/24\nT50\nL[Checking]\n^\nD3/01/24\nT100\nL[Checking]\n^\n");
  const std::string nearest = "More than one line could be the other side of a transfer between Checking and Euro on "
                              "2024-03-01: paired Checking -110.00 with Euro 100.00; booked with an other side of its own "
                              "Euro 50.00. Check them after import";
  const Case cases[] = {
      {checking_first + two_euro_lines, {nearest}},
      {checking_first + bank("Euro", "D3/01/24\nT100\nL[Checking]\n^\nD3/01/24\nT50\nL[Checking]\n^\n"), {nearest}},
      {two_euro_lines + checking_first,
       {"More than one line could be the other side of a transfer between Euro and Checking on 2024-03-01: paired Euro "
        "100.00 with Checking -110.00; booked with an other side of its own Euro 50.00. Check them after import"}},
      {bank("Euro", "D3/01/24\nT45\nPTop-up small\nL[Checking]\n^\n") +
           bank("Checking", "D3/01/24\nT-100\nPTop-up big\nL[Euro]\n^\nD3/01/24\nT-50\nPTop-up small\nL[Euro]\n^\n"),
       {"More than one line could be the other side of a transfer between Euro and Checking on 2024-03-01: paired Euro "
        "45.00 Top-up small with Checking -50.00 Top-up small; booked with an other side of its own Checking -100.00 "
        "Top-up big. Check them after import"}},
      // Lines alike leave nothing to choose.
      {bank("Checking", "D3/01/24\nT-110\nL[Euro]\n^\n") + bank("Euro", "D3/01/24\nT100\nL[Checking]\n^\n"), {}},
      {bank("Checking", "D3/02/24\nT-5\nL[Savings]\n^\nD3/02/24\nT-5\nL[Savings]\n^\n") +
           bank("Savings", "D3/02/24\nT5\nL[Checking]\n^\n"),
       {}},
      {bank("Checking", "D5/12'24\nT-110.00\nL[Euro Account]\n^\n") + bank("Euro Account", "D5/12'24\nT100.00\nL[Checking]\n^\n"),
       {"These look like the two sides of one transfer between currencies: Checking -110.00 and Euro Account 100.00 on "
        "2024-05-12 name each other, but both accounts are kept in USD, so each would be booked with an other side of its "
        "own. Add the account in its currency first"}},
  };
  for (const Case& c : cases) EXPECT_EQ(stage(db.get(), c.qif).summary.warnings, c.warnings) << c.qif;
}

// A line that duplicates a booked entry is never the other side of a new line: the new lines pair
// among themselves, and a line of the file that answers a duplicate is booked already too.
TEST(StageImport, PairsNewLinesAmongThemselves) {
  auto db = schema_db();
  run_test_sql(db.get(), "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Checking', 'checking', 'USD'), "
                         "(2, 'Euro', 'checking', 'EUR')");
  add_txn(db.get(), 1, "2024-03-01", -11000, "Wise");
  auto staged = stage(db.get(), bank("Checking", "D3/01/24\nT-110\nPWise\nL[Euro]\n^\nD3/01/24\nT-220\nPWise\nL[Euro]\n^\n") +
                                    bank("Euro", "D3/01/24\nT200\nPWise\nL[Checking]\n^\nD3/01/24\nT100\nPWise\nL[Checking]\n^\n"));
  EXPECT_EQ(outcomes(staged), (std::vector<Outcome>{{"duplicate", "Same date, amount and payee", false},
                                                    {"new", std::nullopt, true},
                                                    {"counterpart", "Other side of transfer from Checking", false},
                                                    {"counterpart", "Other side of a booked entry in Checking", false}}));
  // The duplicate, should the person tick it, books what the line that answers it says.
  EXPECT_EQ(staged.counter_amounts, (std::unordered_map<std::uint64_t, std::int64_t>{{transfer_line_key(0, 0), 10000},
                                                                                     {transfer_line_key(1, 0), 20000}}));
}

// A split line that answers a split line of the other account links with it: both rows are booked.
TEST(StageImport, LinksTwoSplitLinesThatAnswerEachOther) {
  auto db = schema_db();
  auto staged = stage(db.get(), bank("Checking", "D3/05/24\nT-130\nSFood\n$-20\nS[Savings]\n$-110\n^\n") +
                                    bank("Savings", "D3/05/24\nT115\nS[Checking]\n$110\nSGifts\n$5\n^\n"));
  const Outcome fresh{"new", std::nullopt, true};
  EXPECT_EQ(outcomes(staged), (std::vector<Outcome>{fresh, fresh}));
  EXPECT_EQ(staged.linked_lines, (std::unordered_map<std::uint64_t, std::uint64_t>{
                                     {transfer_line_key(0, 1), transfer_line_key(1, 0)},
                                     {transfer_line_key(1, 0), transfer_line_key(0, 1)}}));
}

TEST(StageImport, RulesApplyInOrderAfterFingerprints) {
  auto db = schema_db();
  add_account(db.get(), 1, "Checking");
  add_txn(db.get(), 1, "2024-06-01", -700, "Old Coffee");
  run_test_sql(db.get(),
           "INSERT INTO categories (id, name) VALUES (1, 'Food');"
           "INSERT INTO categories (id, name, parent_id) VALUES (2, 'Coffee', 1);"
           "INSERT INTO rules (id, match, pattern, rename, category_id, tags, sort) VALUES "
           "(1, 'contains', 'coffee', 'Coffee Shop', 2, 'food, , treats', 1),"
           "(2, 'starts', 'amzn', 'Amazon', NULL, NULL, 0),"
           "(3, 'contains', 'coffee', 'Never', NULL, NULL, 5)");
  const std::string rows =
      "D6/3/24\nT-7\nP  COFFEE   bar \n^\n"        // possible duplicate, rule-matched: keeps the "Looks like" note
      "D6/20/24\nT-8\nPcoffee\nLDining/food\n^\n"  // has a category: rename and tags only
      "D6/21/24\nT-9\nPAMZN Mktp US\n^\n"
      "D6/22/24\nT-9\nPPay AMZN\n^\n"
      "D6/23/24\nT-9\n^\n";
  auto with_rules = stage(db.get(), bank("Checking", rows));
  run_test_sql(db.get(), "DROP TABLE rules");
  auto without_rules = stage(db.get(), bank("Checking", rows));
  EXPECT_EQ(without_rules.summary.rules_applied, 0u);
  auto r = all_row_texts(with_rules.rows);
  EXPECT_EQ(with_rules.summary.rules_applied, 3u);
  EXPECT_EQ(r[0].payee, "Coffee Shop");
  EXPECT_EQ(r[0].category, "Food:Coffee");
  EXPECT_EQ(r[0].tags, (std::vector<std::string>{"food", "treats"}));
  EXPECT_EQ(r[0].note, "Looks like 2024-06-01 Old Coffee");
  EXPECT_EQ(r[0].import_fp, import_fp_text(without_rules.rows[0]));  // fingerprints come before rules
  EXPECT_EQ(r[1].category, "Dining");
  EXPECT_EQ(r[1].tags, (std::vector<std::string>{"food", "treats"}));
  EXPECT_EQ(r[1].note, "Categorised by a rule");
  EXPECT_EQ(r[2].payee, "Amazon");
  EXPECT_EQ(r[3].payee, "Pay AMZN");
  EXPECT_EQ(r[3].note, std::nullopt);
  EXPECT_EQ(r[4].payee, std::nullopt);
}

// The staged road reads no investment records: an account that has them came in with the cash of
// its trades and none of the shares. It is now left out whole, with the rows of other accounts that
// transfer to it, and named in the summary.
TEST(StageImport, LeavesOutInvestmentAccountsWithTheRowsThatTouchThem) {
  auto db = schema_db();
  const std::string checking = "D1/2/24\nT-12\nPShop\n^\n"
                               "D1/3/24\nT-2000\nL[Brokerage]\n^\n"
                               "D1/3/24\nT-2000\n^\n"
                               "D1/4/24\nT-1005\nSFees\n$-5\nS[brokerage]\n$-1000\n^\n"
                               "D1/5/24\nT-30\nL[Savings]\n^\n";
  auto staged = stage(db.get(),
                      bank("Checking", checking) + bank("Savings", "D1/5/24\nT30\nL[Checking]\n^\n") +
                          "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n"
                          "D1/3/24\nNXIn\nT2000\nL[Checking]\n^\n"
                          "D1/4/24\nNBuyX\nYACME\nQ20\nI50\nT1005\nO5\nL[Checking]\n$1005\n^\n"
                          "!Type:Security\nNAcme\nSACME\n^\n!Type:Prices\n\"ACME\",50,\"1/4/24\"\n^\n");
  const std::vector<StageAccount> accounts = {{std::nullopt, "Checking", "checking", 0, 3},
                                              {std::nullopt, "Savings", "checking", 1, 1}};
  EXPECT_EQ(staged.accounts, accounts);
  EXPECT_EQ(staged.summary.accounts, accounts);
  EXPECT_EQ(staged.summary.left_out, (std::vector<LeftOutAccount>{{"Brokerage", 2, 2}}));
  EXPECT_EQ(staged.summary.unsupported, 4u);
  auto rows = all_row_texts(staged.rows);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].payee, "Shop");
  EXPECT_EQ(rows[1].transfer, std::nullopt);
  EXPECT_EQ(rows[2].transfer, "Savings");
  EXPECT_EQ(rows[3].account, 1u);
  EXPECT_EQ(outcomes(staged)[3], (Outcome{"counterpart", "Other side of transfer from Checking", false}));
  EXPECT_EQ(staged.summary.total, 4u);
  // The rows left in keep the fingerprints that every row of the account gives them, as on the page.
  auto whole = stage(db.get(), bank("Checking", checking));
  EXPECT_EQ(import_fp_text(staged.rows[1]), import_fp_text(whole.rows[2]));
}

// Investment records after bank records with no account record between went into the bank
// records' account, which was then left out whole, its bank rows with it. They now get an
// investment account of their own, which is left out and named, and the bank rows stay in.
TEST(StageImport, GivesInvestmentRecordsAfterBankRecordsAnAccountOfTheirOwnAndLeavesItOut) {
  auto db = schema_db();
  auto staged = stage(db.get(), "!Type:Bank\nD01/05/2024\nT-5.00\nPShop\n^\n"
                                "!Type:Invst\nD2/14'2020\nNBuy\nYAAPL\nI32.00\nQ376\nO10\n^\n");
  EXPECT_EQ(staged.summary.accounts, (std::vector<StageAccount>{{std::nullopt, "Imported", "checking", 0, 1}}));
  EXPECT_EQ(staged.summary.left_out, (std::vector<LeftOutAccount>{{"Imported investments", 1, 0}}));
  EXPECT_EQ(staged.summary.total, 1u);
}

// An amount that cannot be read stood as 0 and was imported unasked. The row is now staged as not
// included, with a note that says why; the user may still include it.
TEST(StageImport, RowsWithUnreadableAmountsAreNotIncluded) {
  auto db = schema_db();
  auto staged = stage(db.get(), bank("Checking",
                                     "D1/2/24\nT" + std::string(400, '9') + "\nPAcme\n^\n"
                                     "D1/3/24\nT-10\nSFood\n$-4\nSFees\n$1.2.3\n^\n"
                                     "D1/4/24\nT-5\n^\nD1/5/24\nT \n^\n"));
  const std::optional<std::string> unreadable = "Amount could not be read: tick the row to import it as 0.00";
  EXPECT_EQ(outcomes(staged), (std::vector<Outcome>{{"new", unreadable, false},
                                                    {"new", unreadable, false},
                                                    {"new", std::nullopt, true},
                                                    {"new", std::nullopt, true}}));
  EXPECT_EQ(staged.summary.new_rows, 4u);
  // Two unreadable amounts, and the split lines that fall short of their total.
  EXPECT_EQ(staged.summary.warnings.size(), 3u);
}

TEST(StageImport, FailsWithSqliteTextWhenTheFileLacksTables) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  SqliteHandle db(raw);
  auto staged = stage_import(db.get(), parse_qif("!Type:Bank\nD1/1/24\nT1\n^\n", 0), 0, [](std::string_view, double) {});
  ASSERT_FALSE(staged);
  EXPECT_EQ(staged.error(), "no such table: accounts");
}

TEST(ImportRules, NormalisedTextAndMatching) {
  EXPECT_EQ(normalise_rule_text("  Coffee \t\u00a0 SHOP\n"), "coffee shop");
  EXPECT_EQ(normalise_rule_text("\u0130STANBUL"), "istanbul");
  struct Case {
    const char* match;
    const char* pattern;
    const char* payee;
    bool matches;
  };
  const Case cases[] = {
      {"starts", "amzn", "AMZN Mktp US*2K3", true},  {"starts", "amzn", " Amzn  mktp", true},
      {"starts", "amzn", "Pay AMZN", false},         {"equals", "Coffee  Shop", "coffee shop", true},
      {"equals", "Coffee", "coffee shop", false},    {"contains", "mktp", "AMZN Mktp US", true},
      {"other", "mktp", "AMZN Mktp US", true},       {"contains", "xyz", "AMZN Mktp US", false},
  };
  for (const auto& c : cases) {
    std::vector<ImportRule> rules{{c.match, normalise_rule_text(c.pattern), "Renamed", std::nullopt, {}}};
    StagedRows rows;
    StagedRow row{};
    row.payee = rows.text.add(c.payee);
    EXPECT_EQ(RuleApplier(rules, rows).apply(row), c.matches) << c.match << " " << c.pattern << " / " << c.payee;
    EXPECT_EQ(rows.view(row.payee), c.matches ? "Renamed" : c.payee);
  }
}

// The fingerprint's payee key keeps only a to z and digits: payees in other scripts must still tell
// apart, as the page's preview tells them (importPreview.test.ts).
TEST(StageImport, TellsPayeesOfOtherScriptsApartAsLatinOnes) {
  struct Case {
    const char* first;
    const char* second;
    bool possible;
  };
  const Case cases[] = {
      {"Оплата МТС", "Оплата Билайн", true},
      {"Πληρωμή ΔΕΗ", "Πληρωμή ΕΥΔΑΠ", true},
      {"東京ガス", "東京電力", true},
      {"Payment MTS", "Payment Beeline", true},
      {"Joe's Café #12", "JOES CAF 12", false},
  };
  for (const auto& c : cases) {
    for (bool imported : {true, false}) {
      auto db = schema_db();
      add_account(db.get(), 1, "Checking");
      const std::string first = bank("Checking", std::string("D3/1/24\nT-300\nP") + c.first + "\n^\n");
      auto once = stage(db.get(), first);
      add_txn(db.get(), 1, "2024-03-01", -30000, c.first, imported ? *all_row_texts(once.rows)[0].import_fp : "");
      auto other = stage(db.get(), bank("Checking", std::string("D3/1/24\nT-300\nP") + c.second + "\n^\n"));
      Outcome expected = c.possible ? Outcome{"possible", std::string("Looks like 2024-03-01 ") + c.first, false}
                         : imported ? Outcome{"duplicate", "Same import fingerprint", false}
                                    : Outcome{"duplicate", "Same date, amount and payee", false};
      EXPECT_EQ(outcomes(other), std::vector<Outcome>{expected}) << c.second << ", imported: " << imported;
      auto again = stage(db.get(), first);
      EXPECT_EQ(outcomes(again)[0].note, imported ? "Same import fingerprint" : "Same date, amount and payee") << c.first;
    }
  }
}
