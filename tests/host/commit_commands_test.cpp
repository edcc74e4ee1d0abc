// import_commit and import_qif_file through the dispatcher on a real data file: a failed
// commit leaves the file as it was and the staged import back in the slot; the one-shot
// import refuses investment files whole and leaves the stage slot alone.
#include <gtest/gtest.h>

#include <ranges>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "base/statement.h"
#include "commands/current_data_file.h"
#include "commit_fixtures.h"
#include "data_file_fixtures.h"
#include "data_files/start_notices.h"
#include "fast_import/commit_import.h"
#include "fast_import/qif_file_import.h"
#include "fast_import/stage_slot.h"
#include "temp_folder.h"
#include "sql_host.h"
#include "test_host.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct CommitHost {
  TempFolder folder;
  TestHost host;

  CommitHost() {
    host.states.db.conn.lock()->db = open_books(folder / "books.sqlite3");
    install_undo(db());
  }
  sqlite3* db() { return host.states.db.conn.lock()->get(); }

  std::string write_qif(const std::string& name, const std::string& text) {
    write_text(folder / name, text);
    host.pick(folder / name);
    return (folder / name).string();
  }
  void stage(const std::string& path) { host.call("import_stage_file", {{"path", path}}).value(); }
  CallOutcome commit() { return host.call("import_commit", {{"today", kToday}}); }
  ordered_json preview(std::uint64_t limit) {
    return ordered_json::parse(host.call("import_preview_page", {{"offset", 0}, {"limit", limit}}).value());
  }
  StagedImport& staged() { return **host.states.stage.staged.lock(); }
};

// A large import being written into books.sqlite3 in `folder`, its backup made first as the page
// makes it when Import is pressed: `then` gets the host and the commit once the commit holds the file.
template <class Then>
void while_writing_an_import(const std::filesystem::path& folder, Then then) {
  TestHost host;
  host.states.db.conn.lock()->db = open_books(folder / "books.sqlite3");
  install_undo(host.states.db.conn.lock()->get());
  host.states.db.app_data_dir = folder;
  *host.states.db.current_path.lock() = folder / "books.sqlite3";
  write_text(folder / "books.qif", generate_qif({.transactions = 50'000, .seed = 3}));
  host.pick(folder / "books.qif");
  host.call("import_stage_file", {{"path", (folder / "books.qif").string()}}).value();
  host.call("pre_import_backup", json::object()).value();
  const CallOutcome commit = host.call("import_commit", {{"today", kToday}});
  while (!commit.answered() && host.states.db.conn.try_lock()) std::this_thread::yield();
  then(host, commit);
}

std::int64_t transactions_in(const std::filesystem::path& file) {
  auto db = open_books(file);
  return query_number(db.get(), "SELECT COUNT(*) FROM transactions");
}

std::vector<std::string> keys(const ordered_json& object) {
  std::vector<std::string> names;
  for (const auto& [key, value] : object.items()) names.push_back(key);
  return names;
}

class FailedCommit : public testing::TestWithParam<std::size_t> {};

TEST_P(FailedCommit, LeavesTheFileUnchangedAndTheImportStaged) {
  CommitHost h;
  h.stage(h.write_qif("books.qif", generate_qif({.transactions = GetParam(), .seed = 3})));
  StagedRows& rows = h.staged().rows;
  auto last_included = std::find_if(rows.list.rbegin(), rows.list.rend(), [](const StagedRow& r) { return r.include; });
  ASSERT_NE(last_included, rows.list.rend());
  last_included->cleared = 'x';
  std::string before = dump_books(h.db());

  EXPECT_EQ(h.commit().error(), "invalid status \"x\"");
  EXPECT_EQ(dump_books(h.db()), before);
  EXPECT_EQ(undo_trigger_count(h.db()), 51);
  EXPECT_EQ(dump_rows(h.db(), "PRAGMA journal_mode"), "wal\n");
  EXPECT_EQ(dump_rows(h.db(), "SELECT name FROM pragma_database_list WHERE name LIKE 'shard%'"), "");
  EXPECT_NE(sqlite3_get_autocommit(h.db()), 0);
  EXPECT_EQ(h.preview(3).size(), 3u);

  h.staged().rows[static_cast<std::size_t>(rows.list.rend() - last_included - 1)].cleared = 0;
  auto answer = ordered_json::parse(h.commit().value());
  EXPECT_EQ(keys(answer), (std::vector<std::string>{"transactions", "counterparts", "skipped", "accounts_created",
                                                    "batch", "ms", "total_ms", "journal", "rebuilt_indexes"}));
  EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM transactions"),
            answer["transactions"].get<int>() + answer["counterparts"].get<int>());
  EXPECT_EQ(h.commit().error(), "Nothing is staged for import.");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FailedCommit, testing::Values(200, 22'000));

// The month-end snapshots are rebuilt up to `today`: a text that is no date would run them on
// until the disk is full. It is refused before the staged import leaves the slot.
TEST(ImportCommit, TakesOnlyARealDateAsToday) {
  CommitHost h;
  h.stage(h.write_qif("books.qif", "!Type:Bank\nD1/15/24\nT-12.50\nPShop\n^\n"));
  const std::string before = dump_books(h.db());
  for (const char* today : {"2024-02-30", "2023-02-29", "2024-13-01", "2024-1-15", "2024-01-15 ", "Z", "", "9999-99-99"}) {
    ASSERT_EQ(h.host.call("import_commit", {{"today", today}}).error(), std::string("Invalid date: ") + today);
  }
  EXPECT_EQ(dump_books(h.db()), before);
  EXPECT_EQ(h.preview(3).size(), 1u);
  EXPECT_EQ(h.host.call("import_commit", {{"today", 5}}).error(),
            "invalid args `today` for command `import_commit`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(ordered_json::parse(h.host.call("import_commit", {{"today", "2024-02-29"}}).value())["transactions"], 1);
}

TEST(ImportCommit, RunsOnTheHostsGuardedConnection) {
  ScopedEnv shards("SORVIK_IMPORT_SHARDS", "4");
  SqlHost h;
  sqlite3* db = h.states.db.conn.lock()->get();
  run_sql(db, std::string(final_schema_sql()));
  write_text(h.folder / "books.qif", generate_qif({.transactions = 22'000, .seed = 8}));
  h.pick(h.folder / "books.qif");
  h.call("import_stage_file", {{"path", (h.folder / "books.qif").string()}}).value();
  auto answer = json::parse(h.call("import_commit", {{"today", kToday}}).value());
  EXPECT_TRUE(answer["rebuilt_indexes"].get<bool>());
  EXPECT_NE(answer["ms"].dump().find("insert_shards_parallel"), std::string::npos);
  EXPECT_EQ(rule_breaches(db), "");
  EXPECT_EQ(h.rows("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));
}

// A brokerage with a deposit and a purchase paid from checking came in as $3,005.00 of cash and no
// shares. The staged road now leaves the account out whole, with the checking rows that pay into it,
// and writes the rest.
TEST(ImportCommit, WritesNothingOfAnInvestmentAccountItLeavesOut) {
  CommitHost h;
  h.stage(h.write_qif("brokerage.qif",
                      "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                      "D1/2/24\nT5000\nPSalary\n^\nD1/3/24\nT-2000\nL[Brokerage]\n^\n"
                      "D1/4/24\nT-1005\nL[Brokerage]\n^\nD1/5/24\nT-300\nL[Savings]\n^\n"
                      "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/5/24\nT300\nL[Checking]\n^\n"
                      "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\n"
                      "D1/3/24\nNXIn\nT2000\nL[Checking]\n^\n"
                      "D1/4/24\nNBuyX\nYACME\nQ20\nI50\nT1005\nO5\nL[Checking]\n$1005\n^\n"));
  auto answer = ordered_json::parse(h.commit().value());
  EXPECT_EQ(answer["accounts_created"], 2);
  EXPECT_EQ(dump_rows(h.db(), "SELECT name, balance_cached FROM accounts ORDER BY id"), "Checking|470000\nSavings|30000\n");
  EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM transactions"), 3);
  EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM inv_txns") + query_number(h.db(), "SELECT COUNT(*) FROM securities"), 0);
}

TEST(ImportQifFile, RefusesInvestmentFilesWhole) {
  CommitHost h;
  std::string before = dump_books(h.db());
  auto path = h.write_qif("invest.qif", generate_qif({.transactions = 300, .seed = 5, .oddities = true}));
  EXPECT_EQ(h.host.call("import_qif_file", {{"path", path}}).error(), kInvestmentRecords);
  EXPECT_EQ(dump_books(h.db()), before);
}

TEST(ImportQifFile, CountsDuplicatesAndLeavesTheStageSlotAlone) {
  CommitHost h;
  h.stage(h.write_qif("staged.qif", generate_qif({.transactions = 50, .seed = 9})));
  constexpr int kRecords = 400;
  auto path = h.write_qif("books.qif", generate_qif({.transactions = kRecords, .seed = 4}));

  auto first = ordered_json::parse(h.host.call("import_qif_file", {{"path", path}}).value());
  EXPECT_EQ(keys(first), (std::vector<std::string>{"parse_ms", "stage_ms", "commit_ms", "transactions", "duplicates",
                                                   "unread", "account", "commit"}));
  EXPECT_EQ(first["account"], "Checking");
  EXPECT_EQ(first["duplicates"], 0);
  EXPECT_EQ(first["transactions"], first["commit"]["transactions"]);
  EXPECT_GT(first["transactions"].get<int>(), 300);

  auto again = ordered_json::parse(h.host.call("import_qif_file", {{"path", path}}).value());
  EXPECT_EQ(again["transactions"], 0);
  // Both sides of each transfer are in the books now: every record is a duplicate.
  EXPECT_EQ(again["duplicates"], kRecords);
  EXPECT_EQ(rule_breaches(h.db()), "");
  EXPECT_EQ(h.preview(100).size(), h.staged().rows.size());
}

// The page's open transaction is a change in progress: neither host import joins it, or fails on
// it in SQLite's words; the page's change stays for the page to end, the staged import stays staged.
TEST(HostImport, WaitsUntilThePagesChangeIsSaved) {
  CommitHost h;
  h.stage(h.write_qif("staged.qif", generate_qif({.transactions = 50, .seed = 9})));
  auto path = h.write_qif("books.qif", generate_qif({.transactions = 40, .seed = 4}));
  ASSERT_TRUE(run_script(h.db(), "BEGIN; INSERT INTO accounts (name, type) VALUES ('Pending', 'cash')"));
  const std::string before = dump_books(h.db());
  const CallOutcome calls[] = {h.host.call("import_qif_file", {{"path", path}}), h.commit()};
  for (const auto& call : calls)
    EXPECT_EQ(call.error(), kImportDuringChange);
  EXPECT_EQ(dump_books(h.db()), before);
  EXPECT_EQ(sqlite3_get_autocommit(h.db()), 0);
  ASSERT_TRUE(run_script(h.db(), "COMMIT"));
  EXPECT_EQ(h.preview(3).size(), 3u);
  EXPECT_GT(ordered_json::parse(h.commit().value())["transactions"].get<int>(), 0);
}

// Read month first, a file written day first loses the records whose day is above 12 and stores
// the others with day and month swapped: a file with any date that month-first reading cannot
// take in is refused whole, in words, with nothing written.
TEST(ImportQifFile, RefusesAFileWithADateItCannotReadMonthFirst) {
  const std::string kRegular = ". Nothing was imported: the regular import shows each of them and lets you choose the date order.";
  struct Case {
    const char* qif;
    std::string refusal;
  };
  const Case cases[] = {
      {"!Type:Bank\nD11/10/2013\nT-1.00\nPBaker\n^\nD23/10/2013\nT-2.00\nPButcher\n^\nD02/11/2013\nT-3.00\nPGrocer\n^\n",
       "This QIF has 1 date that cannot be read as MM/DD/YY, while all of its dates read as DD/MM/YY" + kRegular},
      {"!Type:Bank\nD1/15/24\nT-1.00\n^\nDsoon\nT-2.00\n^\nD1/32/24\nT-3.00\n^\n",
       "This QIF has 2 dates that cannot be read as MM/DD/YY" + kRegular},
  };
  for (const auto& c : cases) {
    CommitHost h;
    const std::string before = dump_books(h.db());
    EXPECT_EQ(h.host.call("import_qif_file", {{"path", h.write_qif("dates.qif", c.qif)}}).error(), c.refusal) << c.qif;
    EXPECT_EQ(dump_books(h.db()), before) << c.qif;
  }
}

// What the file holds that the import cannot read (a record without a date, records of a section
// it does not read) is counted in the answer, beside what it wrote.
TEST(ImportQifFile, CountsTheRecordsItCouldNotRead) {
  CommitHost h;
  auto path = h.write_qif("books.qif",
                          "!Type:Bank\nD1/15/24\nT-1.00\nPBaker\n^\nT-2.00\nPNo date\n^\n^\nD1/16/24\nT-3.00\n^\n"
                          "!Type:Cardname\nNSome card\n^\nNAnother\n^\n");
  auto answer = ordered_json::parse(h.host.call("import_qif_file", {{"path", path}}).value());
  EXPECT_EQ(answer["transactions"], 2);
  EXPECT_EQ(answer["unread"], 3);
  EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM transactions"), 2);
}

}  // namespace

// A record whose amount, or a split line's amount, cannot be read is left out as the staged road
// leaves it unticked: the answer counts it, so that a success never hides a lost record.
TEST(ImportQifFile, CountsTheRecordsWhoseAmountItCouldNotRead) {
  struct Case {
    const char* qif;
    int transactions, unread;
  };
  const Case cases[] = {
      {"!Type:Bank\nD01/02/2014\nTabc\n^\nD01/03/2014\nT-3.00\nPGrocer\n^\n", 1, 1},
      {"!Type:Bank\nD01/02/2014\nT-5.00\nSFood\n$zz\n^\n", 0, 1},
      {"!Type:Bank\nD01/02/2014\nTabc\n^\nD01/03/2014\nT-3.00\nSFood\n$-1.00\nSFuel\n$x\n^\nT-1.00\n^\n", 0, 3},
  };
  for (const auto& c : cases) {
    CommitHost h;
    auto answer = ordered_json::parse(h.host.call("import_qif_file", {{"path", h.write_qif("books.qif", c.qif)}}).value());
    EXPECT_EQ(answer["transactions"], c.transactions) << c.qif;
    EXPECT_EQ(answer["unread"], c.unread) << c.qif;
    EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM transactions"), c.transactions) << c.qif;
  }
}

// The two sides of transfers on both host roads: the staged import (as the large QIF screen runs it)
// and the one-shot import book the figures the page's import books. Books: Checking in dollars,
// Yen and Euro with rates, Pounds without one.
enum class Road { staged, one_shot };

void import_on(CommitHost& h, Road road, const std::string& qif) {
  std::string path = h.write_qif("transfers.qif", qif);
  if (road == Road::staged) {
    h.stage(path);
    h.commit().value();
  } else {
    h.host.call("import_qif_file", {{"path", path}}).value();
  }
}

class TransferRoads : public testing::TestWithParam<Road> {};

TEST_P(TransferRoads, BookEachTransferOnceWithWhatArrivesInTheOtherCurrency) {
  auto bank = [](const std::string& account, const std::string& records) {
    return "!Account\nN" + account + "\nTBank\n^\n!Type:Bank\n" + records;
  };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string entries;  // account|amount|payee of every transaction, by account and amount
  };
  const std::string booked_day = bank("Checking", "D3/01/24\nT-110.00\nPWise\nL[Euro]\n^\n") +
                                 bank("Euro", "D3/01/24\nT100.00\nPWise\nL[Checking]\n^\n");
  const std::string euro_pair = bank("Euro", "D3/01/24\nT200.00\nPWise\nL[Checking]\n^\nD3/01/24\nT100.00\nPWise\nL[Checking]\n^\n");
  const std::string big_and_small = bank("Checking", "D3/01/24\nT-100.00\nPTop-up big\nL[Euro]\n^\n"
                                                     "D3/01/24\nT-50.00\nPTop-up small\nL[Euro]\n^\n");
  const std::string gift_split = bank("Savings", "D3/05/24\nT115.00\nPSB\nS[Checking]\n$110.00\nSGifts\n$5.00\n^\n");
  // One transfer to euros from two banks' files: the euro bank converts at its own rate.
  auto sent = [&](const char* date, const char* amount) {
    return bank("Checking", fmt::format("D{}\nT{}\nPSB\nL[Euro]\n^\n", date, amount));
  };
  auto received = [&](const char* date, const char* amount) {
    return bank("Euro", fmt::format("D{}\nT{}\nPSB\nL[Checking]\n^\n", date, amount));
  };
  const std::string received_split = bank("Euro", "D3/05/24\nT104.50\nPSB\nS[Checking]\n$99.50\nSGifts\n$5.00\n^\n");
  const Case cases[] = {
      {"one side alone: at the rate of its date, one to one without a rate",
       {bank("Checking", "D03/01/2024\nT-50.00\nPTo yen\nL[Yen]\n^\nD03/01/2024\nT-50.00\nPTo euro\nL[Euro]\n^\n"
                         "D07/01/2024\nT-50.00\nPTo yen\nL[Yen]\n^\nD03/01/2024\nT-50.00\nPTo pounds\nL[Pounds]\n^\n")},
       "Checking|-5000|To euro\nChecking|-5000|To pounds\nChecking|-5000|To yen\nChecking|-5000|To yen\n"
       "Euro|4545|To euro\nPounds|5000|To pounds\nYen|7143|To yen\nYen|7692|To yen\n"},
      {"a day already booked: the new lines pair among themselves",
       {booked_day,
        bank("Checking", "D3/01/24\nT-110.00\nPWise\nL[Euro]\n^\nD3/01/24\nT-220.00\nPWise\nL[Euro]\n^\n") +
            euro_pair},
       "Checking|-22000|Wise\nChecking|-11000|Wise\nEuro|10000|Wise\nEuro|20000|Wise\n"},
      {"a day already booked, the new line first",
       {booked_day,
        bank("Checking", "D3/01/24\nT-220.00\nPWise\nL[Euro]\n^\nD3/01/24\nT-110.00\nPWise\nL[Euro]\n^\n") +
            euro_pair},
       "Checking|-22000|Wise\nChecking|-11000|Wise\nEuro|10000|Wise\nEuro|20000|Wise\n"},
      {"the nearest amount at the rate, whatever the order of the lines",
       {bank("Checking", "D3/01/24\nT-110.00\nL[Euro]\n^\n") +
        bank("Euro", "D3/01/24\nT50.00\nL[Checking]\n^\nD3/01/24\nT100.00\nL[Checking]\n^\n")},
       "Checking|-11000|∅\nChecking|-5500|∅\nEuro|5000|∅\nEuro|10000|∅\n"},
      {"the nearest amount at the rate, the other order",
       {bank("Checking", "D3/01/24\nT-110.00\nL[Euro]\n^\n") +
        bank("Euro", "D3/01/24\nT100.00\nL[Checking]\n^\nD3/01/24\nT50.00\nL[Checking]\n^\n")},
       "Checking|-11000|∅\nChecking|-5500|∅\nEuro|5000|∅\nEuro|10000|∅\n"},
      {"an equal payee first, each side with its own payee",
       {bank("Euro", "D3/01/24\nT45.00\nPTop-up small\nL[Checking]\n^\n") + big_and_small},
       "Checking|-10000|Top-up big\nChecking|-5000|Top-up small\nEuro|4500|Top-up small\nEuro|9091|Top-up big\n"},
      {"the other side keeps a payee of its own",
       {bank("Checking", "D3/01/24\nT-110.00\nPWise\nL[Euro]\n^\n") +
        bank("Euro", "D3/01/24\nT100.00\nPWise Europe\nL[Checking]\n^\n")},
       "Checking|-11000|Wise\nEuro|10000|Wise Europe\n"},
      {"a split on both sides",
       {bank("Checking", "D3/05/24\nT-130.00\nPSplitBoth\nSFood\n$-20.00\nS[Savings]\n$-110.00\n^\n") +
        bank("Savings", "D3/05/24\nT115.00\nPSplitBoth\nS[Checking]\n$110.00\nSGifts\n$5.00\n^\n")},
       "Checking|-13000|SplitBoth\nSavings|11500|SplitBoth\n"},
      {"one transfer in two files, the plain side first: the split's line is booked already",
       {bank("Checking", "D3/05/24\nT-110.00\nPSB\nL[Savings]\n^\n"), gift_split},
       "Checking|-11000|SB\nSavings|500|SB\nSavings|11000|SB\n"},
      {"one transfer in two files, the split side first",
       {gift_split, bank("Checking", "D3/05/24\nT-110.00\nPSB\nL[Savings]\n^\n")},
       "Checking|-11000|SB\nSavings|11500|SB\n"},
      {"one transfer between currencies in two files, the dollars first: the euros are booked already",
       {sent("3/05/24", "-110.00"), received("3/05/24", "104.50"), sent("3/05/24", "-110.00"), received("3/05/24", "104.50")},
       "Checking|-11000|SB\nEuro|10000|SB\n"},
      {"one transfer between currencies in two files, the euros first",
       {received("3/05/24", "104.50"), sent("3/05/24", "-110.00"), received("3/05/24", "104.50"), sent("3/05/24", "-110.00")},
       "Checking|-11495|SB\nEuro|10450|SB\n"},
      {"one transfer between currencies in two files, the dollars first, the euros' side a split",
       {sent("3/05/24", "-110.00"), received_split, sent("3/05/24", "-110.00"), received_split},
       "Checking|-11000|SB\nEuro|500|SB\nEuro|10000|SB\n"},
      {"one transfer between currencies in two files, the euros' split first",
       {received_split, sent("3/05/24", "-110.00"), received_split, sent("3/05/24", "-110.00")},
       "Checking|-10945|SB\nEuro|10450|SB\n"},
      {"one transfer between currencies in two files a day apart: a possible duplicate, left out",
       {sent("3/01/24", "-100.00"), received("3/02/24", "90.00")},
       "Checking|-10000|SB\nEuro|9091|SB\n"},
      {"two transfers between currencies four days apart",
       {sent("3/05/24", "-110.00"), received("3/09/24", "104.50")},
       "Checking|-11495|SB\nChecking|-11000|SB\nEuro|10000|SB\nEuro|10450|SB\n"},
      {"a split on both sides between currencies",
       {bank("Checking", "D3/05/24\nT-130.00\nPSplitBoth\nSFood\n$-20.00\nS[Euro]\n$-110.00\n^\n") +
        bank("Euro", "D3/05/24\nT115.00\nPSplitBoth\nS[Checking]\n$100.00\nSGifts\n$15.00\n^\n")},
       "Checking|-13000|SplitBoth\nEuro|11500|SplitBoth\n"},
  };
  for (const Case& c : cases) {
    CommitHost h;
    run_sql(h.db(), "INSERT INTO accounts (name, type, currency) VALUES ('Checking', 'checking', 'USD'), "
                    "('Yen', 'checking', 'JPY'), ('Euro', 'checking', 'EUR'), ('Pounds', 'checking', 'GBP'); "
                    "INSERT INTO fx_rates (currency, date, rate) VALUES ('JPY', '2024-01-01', 0.007), "
                    "('JPY', '2024-06-01', 0.0065), ('EUR', '2023-01-01', 1.1)");
    for (const std::string& file : c.files) import_on(h, GetParam(), file);
    EXPECT_EQ(dump_rows(h.db(), "SELECT a.name, t.amount, p.name FROM transactions t JOIN accounts a ON a.id = "
                                "t.account_id LEFT JOIN payees p ON p.id = t.payee_id ORDER BY a.name, t.amount, p.name"),
              c.entries)
        << c.name;
    // Between two currencies the two linked sides differ in amount, so links are checked below.
    std::string breaches;
    for (const auto& line : std::views::split(rule_breaches(h.db()), '\n'))
      if (std::string_view text(line.begin(), line.end()); !text.empty() && !text.starts_with("link|"))
        breaches += std::string(text) + "\n";
    EXPECT_EQ(breaches, "") << c.name;
    // Two split lines that answer each other are linked both ways.
    EXPECT_EQ(query_number(h.db(), "SELECT COUNT(*) FROM splits s WHERE s.link_split_id IS NOT NULL AND NOT EXISTS "
                                   "(SELECT 1 FROM splits o WHERE o.id = s.link_split_id AND o.link_split_id = s.id)"),
              0)
        << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, TransferRoads, testing::Values(Road::staged, Road::one_shot),
                         [](const auto& info) { return info.param == Road::staged ? "Staged" : "OneShot"; });

// A UTF-8 file with its byte-order mark and one stray byte was read as Windows-1252, so that its
// first line was no header: both roads imported nothing, or made an account "Imported" of the
// entries, and answered success. The mark now means UTF-8; and a file none of whose lines is a
// header is refused in words, with nothing written and the staged import left staged.
class UnreadFileRoads : public testing::TestWithParam<Road> {};

TEST_P(UnreadFileRoads, ReadAMarkedFileWithAStrayByteAsUtf8) {
  const std::string records = "!Type:Bank\nD1/2/24\nT-5.00\nPCaf\xE9\n^\nD1/3/24\nT-7.00\nPShop\n^\n";
  struct Case {
    std::string qif;
    const char* entries;  // account|amount|payee
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" + records, "Imported|-700|Shop\nImported|-500|Caf\uFFFD\n"},
      {"\xEF\xBB\xBF!Account\nNChecking\nTBank\n^\n" + records, "Checking|-700|Shop\nChecking|-500|Caf\uFFFD\n"},
  };
  for (const Case& c : cases) {
    CommitHost h;
    import_on(h, GetParam(), c.qif);
    EXPECT_EQ(dump_rows(h.db(), "SELECT a.name, t.amount, p.name FROM transactions t JOIN accounts a ON a.id = "
                                "t.account_id LEFT JOIN payees p ON p.id = t.payee_id ORDER BY a.name, t.amount"),
              c.entries)
        << c.qif;
  }
}

TEST_P(UnreadFileRoads, RefuseAFileNoneOfWhoseLinesIsAHeader) {
  const std::string not_a_header = "This file could not be read as QIF: none of its lines is a header, such as "
                                   "!Type:Bank, that says what its records are";
  struct Case {
    std::string qif;
    std::string refusal;
  };
  const Case cases[] = {
      // The marked file as Windows-1252 reads it.
      {"\u00EF\u00BB\u00BF!Type:Bank\nD1/2/24\nT-5.00\n^\n", not_a_header},
      {"Statement of January\nPaid: 5.00\n", not_a_header},
      {"\x89PNG\r\n\x1A\n", "This file could not be read as QIF: it is not a text file"},
  };
  CommitHost h;
  h.stage(h.write_qif("staged.qif", generate_qif({.transactions = 20, .seed = 9})));
  const std::size_t staged = h.staged().rows.size();
  const std::string before = dump_books(h.db());
  const char* command = GetParam() == Road::staged ? "import_stage_file" : "import_qif_file";
  for (const Case& c : cases)
    EXPECT_EQ(h.host.call(command, {{"path", h.write_qif("unread.qif", c.qif)}}).error(), c.refusal) << c.qif;
  EXPECT_EQ(dump_books(h.db()), before);
  EXPECT_EQ(h.preview(100).size(), staged);
}

INSTANTIATE_TEST_SUITE_P(Roads, UnreadFileRoads, testing::Values(Road::staged, Road::one_shot),
                         [](const auto& info) { return info.param == Road::staged ? "Staged" : "OneShot"; });
// A logout while a large import is being written: the end of the process waits for it, so it is
// made and the next start has nothing to say.
TEST(ImportCommit, TheEndOfTheProcessWaitsForIt) {
  TempFolder dir;
  ordered_json answer;
  while_writing_an_import(dir.path(), [&](TestHost& host, const CallOutcome& commit) {
    close_data_file_at_exit(host.states);
    // Closed, not left to SQLite's recovery with the import half-written.
    EXPECT_EQ(host.states.db.conn.lock()->get(), nullptr);
    answer = ordered_json::parse(commit.value());
  });
  EXPECT_EQ(transactions_in(dir / "books.sqlite3"), answer["transactions"].get<int>() + answer["counterparts"].get<int>());
  EXPECT_EQ(take_start_notices(dir.path()), std::vector<std::string>{});
}

// One the process dies in the middle of is rolled back at the next open, and the next start says so.
TEST(ImportCommitDeathTest, OneCutShortIsToldAtTheNextStart) {
  TempFolder dir;
  EXPECT_EXIT(while_writing_an_import(dir.path(), [](TestHost&, const CallOutcome& commit) {
                std::_Exit(commit.answered() ? 1 : 0);
              }),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(transactions_in(dir / "books.sqlite3"), 0);
  EXPECT_EQ(take_start_notices(dir.path()),
            std::vector<std::string>{fmt::format("Bramloft ended while an import was being written into {}, so the "
                                                 "import was not made: the file holds none of it. Import the file again.",
                                                 (dir / "books.sqlite3").string())});
}
