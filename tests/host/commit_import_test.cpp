// The host's import commit on real files: every road (sequential, bulk, bulk with forced shard
// counts) writes the same books, an import undoes to the file it found, and a commit that cannot
// run leaves the page's transaction, the attachments and the undo log as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "commit_fixtures.h"
#include "data_file_fixtures.h"
#include "fast_import/commit_shards.h"
#include "fast_import/commit_staged.h"
#include "temp_folder.h"

namespace {

// True when any timing entry of the result carries this phase name; the tests read the road a
// commit took from it, expecting "insert_shards_parallel" exactly when shards ran.
bool ran_phase(const CommitResult& result, std::string_view phase) {
  return std::any_of(result.ms.begin(), result.ms.end(), [&](const auto& p) { return p.first == phase; });
}

// The phase names in the order the result lists them, so a test can compare the whole sequence.
std::vector<std::string> phase_names(const CommitResult& result) {
  std::vector<std::string> names;
  for (const auto& [name, ms] : result.ms) names.push_back(name);
  return names;
}

// The imported books with ids counted from the import's first row, accounts by name, so that a
// file with other rows before the import compares with one without.
std::string imported_books(sqlite3* db) {
  // One less than the first imported transaction id; subtracting it numbers imported rows from 1,
  // so with 4,000 filler rows ahead the first imported id 4001 prints as 1, as it would in a fresh
  // file.
  std::string t = "(SELECT MIN(id) - 1 FROM transactions WHERE import_batch IS NOT NULL)";
  // The same offset for splits of imported transactions; it also shifts link_split_id so linked
  // pairs compare across the two files.
  std::string s = "(SELECT MIN(s.id) - 1 FROM splits s JOIN transactions t ON t.id = s.txn_id WHERE t.import_batch IS "
                  "NOT NULL)";
  // Splits, payees, categories and tags are taken whole: add_filler writes only an account and
  // transactions without splits or tags, so in both files these rows come from the import alone.
  return dump_rows(db, "SELECT name, type, currency, balance_cached FROM accounts WHERE name <> 'Filler' ORDER BY name") +
         dump_rows(db, "SELECT t.id - " + t +
                           ", a.name, t.date, t.num, t.payee_id, t.memo, t.amount, t.status, t.import_fp, t.inl, "
                           "t.category_id FROM transactions t JOIN accounts a ON a.id = t.account_id WHERE "
                           "t.import_batch IS NOT NULL ORDER BY t.id") +
         dump_rows(db, "SELECT s.id - " + s + ", s.txn_id - " + t + ", s.category_id, a.name, s.link_split_id - " + s +
                           ", s.memo, s.amount FROM splits s LEFT JOIN accounts a ON a.id = s.transfer_account_id "
                           "ORDER BY s.id") +
         dump_rows(db, "SELECT txn_id - " + t + ", tag_id FROM txn_tags ORDER BY 1, 2") +
         dump_rows(db, "SELECT * FROM payees ORDER BY id") + dump_rows(db, "SELECT * FROM categories ORDER BY id") +
         dump_rows(db, "SELECT * FROM tags ORDER BY id") +
         dump_rows(db, "SELECT a.name, b.asof, b.balance FROM balance_snapshots b JOIN accounts a ON a.id = "
                       "b.account_id WHERE a.name <> 'Filler' ORDER BY a.name, b.asof");
}

// Every schema entry with its SQL, so a commit that dropped and rebuilt indexes or triggers must
// leave the file exactly as open_books creates it.
std::string schema_of(sqlite3* db) {
  return dump_rows(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
}

// More transactions than the import will write, in an account of their own, so the same import
// takes the sequential road.
void add_filler(sqlite3* db, std::size_t rows) {
  // The recursive CTE counts 1 to rows and writes one transaction per number into the Filler
  // account; with no import_batch these rows stay out of imported_books, and their ids push the
  // imported ones up.
  run_sql(db, fmt::format("INSERT INTO accounts (name, type) VALUES ('Filler', 'checking'); WITH RECURSIVE n(i) AS "
                          "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) INSERT INTO transactions (account_id, "
                          "date, amount) SELECT (SELECT id FROM accounts WHERE name = 'Filler'), '2099-12-31', 1 FROM n",
                          rows));
}

// The progress a commit reports, fractions to four places.
struct ProgressLog {
  std::vector<std::string> lines;
  // The returned lambda keeps this, so the log must outlive the commit it is handed to; a report
  // of ("commit", 0.1) is stored as "commit 0.1000".
  auto sink() {
    return [this](std::string_view stage, double fraction) { lines.push_back(fmt::format("{} {:.4f}", stage, fraction)); };
  }
};

// generated is the row count handed to stage_generated, shards is forced through options_with
// (nullopt leaves the default), and bulk and sharded are the outcomes the road must show.
struct RoadCase {
  const char* name;
  std::size_t generated;
  std::optional<std::size_t> shards;
  bool bulk;
  bool sharded;
};

class CommitRoads : public testing::TestWithParam<RoadCase> {};

// Commits into a fresh file and checks the progress, phases and journal of the road taken, then
// commits the same generated import into a file padded with filler so it goes sequentially, and
// compares the two books.
TEST_P(CommitRoads, WriteTheBooksOfTheSequentialRoad) {
  const RoadCase& c = GetParam();
  TempFolder folder;
  auto fresh = open_books(folder / "fresh.sqlite3");
  StagedImport staged = stage_generated(fresh.get(), c.generated);
  ProgressLog progress;
  auto result = commit_import(fresh.get(), staged, options_with(c.shards), progress.sink());
  ASSERT_TRUE(result) << result.error().message;
  std::vector<std::string> expected;
  // Sharded roads report once per shard, spreading 0.1 to 0.6 evenly: with three shards 0.1 + 0.5
  // * 1 / 3 gives 0.2667, then 0.4333 and 0.6000; eight shards step by 0.0625.
  std::size_t shards = c.sharded ? *c.shards : 0;
  for (std::size_t i = 1; i <= shards; ++i) expected.push_back(fmt::format("commit {:.4f}", 0.1 + 0.5 * i / shards));
  // Without shards a single 0.1000 line stands for the whole insert.
  if (!c.sharded) expected.push_back("commit 0.1000");
  for (const char* line : {"commit 0.7000", "commit 0.8500", "commit 0.9500", "done 1.0000"}) expected.push_back(line);
  EXPECT_EQ(progress.lines, expected);
  EXPECT_EQ(result->rebuilt_indexes, c.bulk);
  EXPECT_EQ(ran_phase(*result, "insert_shards_parallel"), c.sharded);
  EXPECT_EQ(result->journal, c.bulk ? "delete" : "wal");
  // Every staged row is either written or counted as skipped, never lost or counted twice.
  EXPECT_EQ(result->transactions + result->skipped, staged.rows.size());
  EXPECT_EQ(rule_breaches(fresh.get()), "");
  EXPECT_EQ(dump_rows(fresh.get(), "PRAGMA journal_mode"), "wal\n");
  // An untouched file from open_books gives the schema the commit must leave behind, whichever
  // road it took.
  EXPECT_EQ(schema_of(fresh.get()), schema_of(open_books(folder / "empty.sqlite3").get()));

  auto sequential = open_books(folder / "sequential.sqlite3");
  // Filler of generated + 1000 rows puts more transactions in the file than the import writes,
  // which the thresholds cases show keeps the commit off the bulk road.
  add_filler(sequential.get(), c.generated + 1000);
  StagedImport again = stage_generated(sequential.get(), c.generated);
  // The same shard option is passed, so only the size of the file differs and must by itself turn
  // bulk and shards off.
  auto reference = commit_import(sequential.get(), again, options_with(c.shards), no_progress());
  ASSERT_TRUE(reference) << reference.error().message;
  EXPECT_FALSE(reference->rebuilt_indexes);
  EXPECT_FALSE(ran_phase(*reference, "insert_shards_parallel"));
  EXPECT_EQ(reference->counterparts, result->counterparts);
  EXPECT_EQ(imported_books(fresh.get()), imported_books(sequential.get()));
}

// Each case is named through the last lambda; 3,000 and 6,000 rows sit on either side of the bulk
// decision, and 24,000 rows are enough for the forced shard counts.
INSTANTIATE_TEST_SUITE_P(Sizes, CommitRoads,
                         testing::Values(RoadCase{"BelowBulk", 3'000, std::nullopt, false, false},
                                         RoadCase{"Bulk", 6'000, std::nullopt, true, false},
                                         RoadCase{"ThreeShards", 24'000, 3, true, true},
                                         RoadCase{"EightShards", 24'000, 8, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// included caps the rows left included, existing is the filler written first, and bulk and sharded
// are the expected decisions.
struct ThresholdCase {
  const char* name;
  std::size_t included;
  std::size_t existing;
  bool bulk;
  bool sharded;
};

class CommitThresholds : public testing::TestWithParam<ThresholdCase> {};

// Both comparisons of the bulk decision are strict, and shards start at 20000 included rows.
TEST_P(CommitThresholds, DecideBulkAndShards) {
  const ThresholdCase& c = GetParam();
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  StagedImport staged = stage_generated(db.get(), 24'000);
  std::size_t kept = 0;
  // Keeps the first c.included rows that staging included and turns off the rest; because && stops
  // before kept++ on excluded rows, kept counts only rows staging included, e.g. with 5,000 every
  // included row after the 5,000th is dropped.
  for (StagedRow& row : staged.rows) row.include = row.include && kept++ < c.included;
  // Fails when the 24,000 generated rows gave too few included rows to reach the case's count.
  ASSERT_GE(kept, c.included);
  if (c.existing > 0) add_filler(db.get(), c.existing);
  // Two shards are forced so the parallel phase depends only on the included count.
  auto result = commit_import(db.get(), staged, options_with(2), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->transactions, c.included);
  EXPECT_EQ(result->rebuilt_indexes, c.bulk);
  EXPECT_EQ(result->journal, c.bulk ? "delete" : "wal");
  EXPECT_EQ(ran_phase(*result, "insert_shards_parallel"), c.sharded);
}

// The pairs pin each edge: 5,000 stays sequential while 5,001 goes bulk; 6,000 rows over 6,000
// existing ones is not bulk because the import must exceed the file; 19,999 is bulk without
// shards.
INSTANTIATE_TEST_SUITE_P(Counts, CommitThresholds,
                         testing::Values(ThresholdCase{"FiveThousand", 5'000, 0, false, false},
                                         ThresholdCase{"OneMore", 5'001, 0, true, false},
                                         ThresholdCase{"NoMoreThanTheFileHolds", 6'000, 6'000, false, false},
                                         ThresholdCase{"JustBelowShards", 19'999, 0, true, false},
                                         ThresholdCase{"Shards", 20'000, 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With every row excluded nothing is written, yet result.ms still lists these nine phases in this
// fixed order.
TEST(CommitPhases, AreNamedInOrder) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  StagedImport staged = stage_generated(db.get(), 300);
  for (StagedRow& row : staged.rows) row.include = false;
  auto result = commit_import(db.get(), staged, options_with(), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(phase_names(*result),
            (std::vector<std::string>{"prepare", "resolve_names", "drop_triggers_indexes", "insert_rows",
                                      "insert_counterparts", "rebuild_indexes", "snapshots", "commit", "restore"}));
  EXPECT_EQ(result->transactions, 0u);
  EXPECT_EQ(result->skipped, staged.rows.size());
  // Only what the file names: the page's commit, too, makes the dividends category only for an entry that needs it.
  EXPECT_EQ(dump_rows(db.get(), "SELECT name FROM categories WHERE name IN ('Income', 'Dividends')"), "");
}

// A transfer between accounts of two currencies books each side's own amount, in its account's
// digits, on the sequential road and through shards alike.
TEST(CommitCounterparts, TakeTheOtherCurrencySidesOwnAmount) {
  // Dollars sends 110.00 to Euros and, in a split row, 100.00 to Yens; Euros and Yens each hold
  // their own side of those transfers with an amount in their own currency.
  const std::string transfers =
      "!Account\nNDollars\nTBank\n^\n!Type:Bank\nD1/11/24\nT-110.00\nL[Euros]\n^\n"
      "D1/12/24\nT-130.00\nSFood\n$-30.00\nS[Yens]\n$-100.00\n^\n"
      "!Account\nNEuros\nTBank\n^\n!Type:Bank\nD1/11/24\nT100.00\nL[Dollars]\n^\n"
      "!Account\nNYens\nTBank\n^\n!Type:Bank\nD1/12/24\nT15000\nL[Dollars]\n^\n";
  // One shard keeps the parallel phase off and two turn it on, as checked below, with the same
  // expected books.
  for (std::size_t shards : {1, 2}) {
    TempFolder folder;
    auto db = open_books(folder / "books.sqlite3");
    // The accounts exist beforehand with their currencies, so each side is booked in its account's
    // digits.
    run_sql(db.get(), "INSERT INTO accounts (name, type, currency) VALUES ('Dollars', 'checking', 'USD'), "
                      "('Euros', 'checking', 'EUR'), ('Yens', 'checking', 'JPY')");
    // 24,000 generated rows put the import over the shard threshold; the transfers follow them in
    // the same text.
    StagedImport staged = stage_text(db.get(), generate_qif({.transactions = 24'000, .seed = 7}) + transfers);
    auto result = commit_import(db.get(), staged, options_with(shards), no_progress());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(ran_phase(*result, "insert_shards_parallel"), shards > 1);
    // Dollars: -110.00 and -130.00 give -24000 over two rows; Euros keeps one row at its own
    // 100.00, not 110.00; Yens keeps one row of 15000, yen having no minor digits.
    EXPECT_EQ(dump_rows(db.get(), "SELECT name, balance_cached, (SELECT COUNT(*) FROM transactions t WHERE t.account_id = "
                                  "accounts.id) FROM accounts WHERE name IN ('Dollars', 'Euros', 'Yens') ORDER BY name"),
              "Dollars|-24000|2\nEuros|10000|1\nYens|15000|1\n")
        << shards << " shards";
  }
}

// The statuses and notes of a staging, row by row.
std::vector<std::string> classified(const StagedImport& staged) {
  // One line per row of status, note and include flag, a row-by-row fingerprint of how staging
  // classified the file.
  std::vector<std::string> out;
  for (const StagedRow& row : staged.rows)
    out.push_back(fmt::format("{} {} {}", status_text(row.status), staged.rows.view(row.note), row.include));
  return out;
}

// Staging again reads the books it compares with by scanning the table on parallel connections;
// inside the page's transaction it reads through the page's connection, with the same outcome.
TEST(Restaging, FindsEveryCommittedRowOnEitherRoad) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  StagedImport first = stage_generated(db.get(), 6'000);
  // Commits the first staging so the same generated rows are in the books before staging again.
  ASSERT_TRUE(commit_import(db.get(), first, options_with(), no_progress()));
  StagedImport scanned = stage_generated(db.get(), 6'000);
  EXPECT_EQ(scanned.summary.new_rows, 0u);
  // Both sides of each transfer are in the books now: every row is a duplicate.
  EXPECT_EQ(scanned.summary.duplicate, scanned.summary.total);
  // An open transaction holding a write makes the next staging read through this connection; the
  // payee it adds does not touch the rows compared.
  run_sql(db.get(), "BEGIN; INSERT INTO payees (name) VALUES ('Held by the page');");
  StagedImport through_page = stage_generated(db.get(), 6'000);
  // The rollback removes the payee again.
  run_sql(db.get(), "ROLLBACK");
  EXPECT_EQ(classified(through_page), classified(scanned));
}

struct UndoCase {
  const char* name;
  std::size_t generated;
  std::optional<std::size_t> shards;
};

class ImportUndo : public testing::TestWithParam<UndoCase> {};

TEST_P(ImportUndo, RestoresTheFileItFound) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  // Rows that exist before the import, among them a transaction with a split, which the undo must
  // leave exactly as they were.
  run_sql(db.get(),
          "INSERT INTO accounts (name, type) VALUES ('Checking', 'checking'); INSERT INTO payees (name) VALUES "
          "('Corner Shop'); INSERT INTO categories (name) VALUES ('Food'); INSERT INTO transactions (account_id, date, "
          "payee_id, amount, inl, category_id) VALUES (1, '2014-11-02', 1, -1250, 1, 1), (1, '2014-12-24', 1, -800, 1, "
          "1), (1, '2015-03-01', NULL, 50000, 0, NULL); INSERT INTO splits (txn_id, amount) VALUES (3, 50000);");
  install_undo(db.get());
  // The text the undo must reproduce.
  std::string before = dump_books(db.get());

  StagedImport staged = stage_generated(db.get(), GetParam().generated);
  auto result = commit_import(db.get(), staged, options_with(GetParam().shards), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(rule_breaches(db.get()), "");
  // The undo triggers still number 51 after the commit, as in the other tests that install undo.
  EXPECT_EQ(undo_trigger_count(db.get()), 51);
  // The undo log holds two entries in order: one labelled Import with no SQL, then an unlabelled
  // one with SQL; dump_rows prints NULL as ∅.
  EXPECT_EQ(dump_rows(db.get(), "SELECT label, sql IS NULL FROM undolog ORDER BY seq"), "Import|1\n∅|0\n");

  // Undoing the group must bring back the dump taken before staging.
  undo_import_group(db.get());
  EXPECT_EQ(dump_books(db.get()), before);
  EXPECT_EQ(rule_breaches(db.get()), "");
}

// A small sequential import and a 22,000-row import forced to four shards.
INSTANTIATE_TEST_SUITE_P(Roads, ImportUndo,
                         testing::Values(UndoCase{"Sequential", 2'000, std::nullopt},
                                         UndoCase{"BulkWithShards", 22'000, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger the page planted runs under the page's bounds only: none fires on the rows of the host's
// own import, and each is back for the page's next change.
TEST(CommitPageTriggers, NoneFiresOnTheImportAndEachComesBack) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  install_undo(db.get());
  // Temp triggers record each inserted transaction id, and each split id negated, in the temp
  // table seen; any row there means one fired.
  run_sql(db.get(),
          "CREATE TEMP TABLE seen (id); CREATE TEMP TRIGGER watch AFTER INSERT ON main.transactions BEGIN "
          "INSERT INTO seen VALUES (new.id); END; CREATE TEMP TRIGGER \"watch splits\" AFTER INSERT ON main.splits "
          "BEGIN INSERT INTO seen VALUES (-new.id); END;");
  StagedImport staged = stage_generated(db.get(), 300);
  auto result = commit_import(db.get(), staged, options_with(), no_progress());
  ASSERT_TRUE(result) << result.error().message;
  // None of them fired while the import wrote its rows.
  EXPECT_EQ(query_number(db.get(), "SELECT COUNT(*) FROM seen"), 0);
  EXPECT_EQ(undo_trigger_count(db.get()), 51);
  // A plain insert after the commit fires watch once, so the triggers are in force again.
  run_sql(db.get(), "INSERT INTO transactions (account_id, date, amount) SELECT account_id, date, 0 FROM transactions LIMIT 1");
  EXPECT_EQ(query_number(db.get(), "SELECT COUNT(*) FROM seen"), 1);
}

TEST(CommitInPageTransaction, LeavesThePagesTransactionAndChangeInPlace) {
  // Sizes on either side of the 5,000 rows the thresholds cases put at the bulk decision.
  for (std::size_t generated : {200, 7'000}) {
    TempFolder folder;
    auto db = open_books(folder / "books.sqlite3");
    StagedImport staged = stage_generated(db.get(), generated);
    install_undo(db.get());
    // Opens the page's transaction with a pending write before the commit is asked to run.
    run_sql(db.get(), "BEGIN; INSERT INTO payees (name) VALUES ('Kept by the page');");
    auto result = commit_import(db.get(), staged, options_with(), no_progress());
    // The commit refuses and reports that nothing was committed.
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().committed);
    EXPECT_EQ(sqlite3_get_autocommit(db.get()), 0) << "the page's transaction must stay open";
    EXPECT_EQ(undo_trigger_count(db.get()), 51);
    // Committing the page's own transaction keeps its payee and shows that no imported transaction
    // slipped into it.
    run_sql(db.get(), "COMMIT");
    EXPECT_EQ(dump_rows(db.get(), "SELECT name FROM payees"), "Kept by the page\n");
    EXPECT_EQ(query_number(db.get(), "SELECT COUNT(*) FROM transactions"), 0);
  }
}

// Names of attached databases other than main and temp, one per line.
std::string attached(sqlite3* db) {
  return dump_rows(db, "SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp') ORDER BY name");
}

TEST(CommitShards, AFailedOpenDetachesWhatItAttached) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  // A database already attached as shard2 makes the open of four shards fail.
  run_sql(db.get(), "ATTACH ':memory:' AS shard2");
  auto failed = open_shards(db.get(), 4);
  ASSERT_FALSE(failed);
  // Only the pre-attached database remains, so whatever the failed open attached was detached
  // again.
  EXPECT_EQ(attached(db.get()), "shard2\n");
  run_sql(db.get(), "DETACH shard2");

  auto opened = open_shards(db.get(), 4);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->size(), 4u);
  // close_shards detaches all four.
  close_shards(db.get(), *opened);
  EXPECT_EQ(attached(db.get()), "");
}

TEST(CommitShards, AreCappedAtTheAttachLimit) {
  TempFolder folder;
  auto db = open_books(folder / "books.sqlite3");
  // A negative new value makes sqlite3_limit only report the current limit.
  auto limit = static_cast<std::size_t>(sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, -1));
  run_sql(db.get(), "ATTACH ':memory:' AS other");
  // With one slot taken by other, a request for 50 shards gets every slot left.
  auto opened = open_shards(db.get(), 50);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->size(), limit - 1);
  close_shards(db.get(), *opened);

  // Asks for 12 shards through the environment, with a leading plus that the number parser
  // accepts.
  ScopedEnv shards("SORVIK_IMPORT_SHARDS", "+12");
  for (int round = 0; round < 2; ++round) {
    // Each round stages a differently seeded file and empties transactions first, so both commits
    // take the shard phase with other still attached.
    StagedImport staged = stage_generated(db.get(), 24'000, 11 + round);
    run_sql(db.get(), "DELETE FROM transactions");
    auto result = commit_import(db.get(), staged, options_with(), no_progress());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE(ran_phase(*result, "insert_shards_parallel"));
    // The shards are detached after each commit while other is left attached.
    EXPECT_EQ(attached(db.get()), "other\n");
  }
}

// Refuses to re-create temporary triggers, as a connection that cannot restore undo would.
int refuse_temp_triggers(void*, int action, const char*, const char*, const char*, const char*) {
  // Denies only CREATE TEMP TRIGGER; every other action is allowed.
  return action == SQLITE_CREATE_TEMP_TRIGGER ? SQLITE_DENY : SQLITE_OK;
}

TEST(CommitRestore, AFailureToRestoreUndoIsReportedAndTheImportNotOfferedAgain) {
  TempFolder folder;
  HostStates states;
  states.db.conn.lock()->db = open_books(folder / "books.sqlite3");
  sqlite3* db = states.db.conn.lock()->get();
  install_undo(db);
  *states.stage.staged.lock() = std::make_shared<StagedImport>(stage_generated(db, 500));
  // The authorizer stays in force for the whole commit, so recreating the undo triggers at its end
  // is denied.
  sqlite3_set_authorizer(db, refuse_temp_triggers, nullptr);

  auto result = commit_staged(states.db.conn, states.stage, kToday, kImportCommitLimit, no_progress());
  sqlite3_set_authorizer(db, nullptr, nullptr);
  ASSERT_FALSE(result);
  // The error says the import was saved and names the undo trigger that could not be restored.
  EXPECT_TRUE(result.error().starts_with("The import was saved, but restoring the connection failed (trigger undo_"))
      << result.error();
  // More than 400 transactions show the import stayed written despite the error.
  EXPECT_GT(query_number(db, "SELECT COUNT(*) FROM transactions"), 400);
  // The staged import is dropped, so it cannot be committed a second time.
  EXPECT_EQ(*states.stage.staged.lock(), nullptr);
}

}  // namespace
