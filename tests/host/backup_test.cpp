/*
 * Tests the host's backups of the open data file: the UTC date and stamp that name them, the name
 * filters that tell daily copies from pre-import copies, pruning that keeps fourteen daily and
 * five pre-import copies, and the vacuum_into copy beneath both. Most tests build a HostOnFile and
 * call host commands such as ensure_daily_backup and pre_import_backup. They then inspect the
 * Books.backups folder beside the data file. Tests that change TZ call tzset again after each
 * scope so the process zone follows the restored environment.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ctime>
#include <regex>
#include <set>

#include "base/utc_date.h"
#include "data_file_fixtures.h"
#include "full_disk_vfs.h"
#include "data_files/current_file_backup.h"
#include "data_files/daily_backup.h"
#include "data_files/vacuum_into.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using Names = std::set<std::string>;

namespace {

// The current UTC date or time in a strftime format, read apart from the code under test.
std::string utc_now(const char* format) {
  // gmtime_r ignores TZ, so this reference stays in UTC while the tests move the local zone under
  // the code being checked.
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  // strftime returns the count of characters written, which bounds the string; the longest format
  // used here, "%Y-%m-%d-%H%M%S", needs 17 of the 32 bytes.
  return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

// A data file written with a schema holds 2000 rows in t, the count each copy is checked against.
std::int64_t row_count(const fs::path& file) { return count_in(file, "SELECT count(*) FROM t"); }

// A data file written and opened in a TestHost, with any daily backup that opening started waited
// out. With user_version 0 the file has no schema and gets no backups; the tests use 3 for one
// that does.
struct HostOnFile {
  TempFolder dir;
  TestHost host;
  explicit HostOnFile(int user_version) {
    write_data_file(dir / "Books.sorvik", user_version);
    use_data_file(host.states, dir / "Books.sorvik", dir / "recent.json");
    finish_daily_backups();
  }
  const Connection& conn() { return *host.states.db.conn.lock(); }
};

}  // namespace

// A zone 14 hours ahead of UTC and one 12 hours behind, in POSIX form (no time-zone data
// needed): at every hour of the day one of the two is on another date than UTC.
constexpr const char* kFarZones[] = {"AAA-14", "BBB+12"};

// In each far zone the local date differs from UTC's at some hour, so only a UTC reading passes.
TEST(UtcDate, IsTheDateAndTimeInUtcWhateverTheLocalZone) {
  for (const char* zone : kFarZones) {
    ScopedEnv tz("TZ", zone);
    ::tzset();
    const std::string date_before = utc_now("%Y-%m-%d"), stamp_before = utc_now("%Y-%m-%d-%H%M%S");
    const std::string date = today_utc(), stamp = utc_date_time_stamp();
    const std::string date_after = utc_now("%Y-%m-%d"), stamp_after = utc_now("%Y-%m-%d-%H%M%S");
    // Reading the reference before and after brackets the call, so a second or a midnight passing
    // between reads still leaves one match.
    EXPECT_TRUE(date == date_before || date == date_after) << zone << ": " << date << " for " << date_before;
    EXPECT_TRUE(stamp == stamp_before || stamp == stamp_after) << zone << ": " << stamp << " for " << stamp_before;
  }
  ::tzset();
}

// The cases show that the prefix is matched with its case and that the .sqlite3 ending is
// required. A pre-import name is not a daily one, and the é case is still expected to be taken as
// daily.
TEST(BackupNames, EachFamilyHasItsOwnFilter) {
  struct Case { const char* name; bool daily; bool pre_import; };
  for (auto c : {Case{"sorvik-2025-03-01.sqlite3", true, false},
                 Case{"sorvik-2025-03-01-142530-before-import.sqlite3", false, true},
                 Case{"sorvik-notes.sqlite3", false, false}, Case{"sorvik-2025-03-01.sorvik", false, false},
                 Case{"Sorvik-2025-03-01.sqlite3", false, false}, Case{"sorvik-2025-03-0é.sqlite3", true, false}}) {
    EXPECT_EQ(is_daily_backup_name(c.name), c.daily) << c.name;
    EXPECT_EQ(is_pre_import_backup_name(c.name), c.pre_import) << c.name;
  }
}

TEST(DailyBackup, KeepsTheNewestFourteenAndNoOtherNames) {
  HostOnFile f(3);
  const fs::path folder = f.dir / "Books.backups";
  // The fixture's opening already made today's copy, so before holds it.
  Names before = names_in(folder);
  for (int day = 1; day <= 15; ++day) write_text(folder / fmt::format("sorvik-2020-01-{:02}.sqlite3", day), "");
  write_text(folder / "sorvik-notes.sqlite3", "");
  write_text(folder / "sorvik-2020-01-01-000000-before-import.sqlite3", "");
  // With today's copy and the fifteen from 2020 there are sixteen daily names.
  ASSERT_TRUE(make_daily_backup(f.conn(), folder, today_utc()));
  Names expected = before;
  // Keeping the newest fourteen leaves today's copy and days 3 to 15 (thirteen). Days 1 and 2 go,
  // while the notes file and the pre-import copy are not daily names and stay.
  for (int day = 3; day <= 15; ++day) expected.insert(fmt::format("sorvik-2020-01-{:02}.sqlite3", day));
  expected.insert({"sorvik-notes.sqlite3", "sorvik-2020-01-01-000000-before-import.sqlite3"});
  EXPECT_EQ(names_in(folder), expected);
}

TEST(EnsureDailyBackup, OneCopyPerUtcDayOfAFileWithSchema) {
  HostOnFile f(3);
  fs::remove_all(f.dir / "Books.backups");
  const std::string before = utc_now("%Y-%m-%d");
  for (const char* zone : kFarZones) {
    ScopedEnv tz("TZ", zone);
    ::tzset();
    // Both calls fall on the same UTC day whatever the local date, so the second finds the first's
    // copy and the folder ends with one file.
    EXPECT_EQ(f.host.call("ensure_daily_backup", nlohmann::json::object()).value(), "null");
  }
  ::tzset();
  // Waits for any copy still running before the folder is read.
  finish_daily_backups();
  const std::string after = utc_now("%Y-%m-%d");
  const Names names = names_in(f.dir / "Books.backups");
  // Either date is accepted in case UTC midnight passed during the test.
  EXPECT_TRUE(names == Names{"sorvik-" + before + ".sqlite3"} || names == Names{"sorvik-" + after + ".sqlite3"})
      << *names.begin() << " on UTC day " << before;
  EXPECT_EQ(row_count(f.dir / "Books.backups" / *names.begin()), 2000);
}

// The page hears which backup could not be made and why, in words that name no temporary file of
// the program's own making, and no part of the copy is left: on a disk with no room for it, and
// beside a data file whose path is so long that the copy's would pass what SQLite takes.
TEST(EnsureDailyBackup, ACopyThatFailsIsAnsweredInWordsAndLeavesNothing) {
  struct Case {
    const char* what;
    std::size_t folder_length;
    bool full;
    const char* words;
  };
  const Case cases[] = {
      {"a full disk", 0, true, "there is no room on the disk"},
      {"a path of 500 characters", 500, false, "the path of its folder is too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    fs::path folder = dir.path();
    while (folder.native().size() + 101 < c.folder_length) folder /= std::string(100, 'f');
    if (c.folder_length > 0) folder /= std::string(c.folder_length - folder.native().size() - 14, 'g');
    fs::create_directories(folder);
    TestHost host;
    write_data_file(folder / "Books.sorvik", 3);
    ::testing::internal::CaptureStderr();
    use_data_file(host.states, folder / "Books.sorvik", dir / "recent.json");
    finish_daily_backups();
    ::testing::internal::GetCapturedStderr();
    const fs::path backups = folder / "Books.backups";
    // The backups folder is emptied so that any file found later came from the failing call.
    fs::remove_all(backups);
    fs::create_directory(backups);
    std::optional<FullDiskVfs> disk;
    // The disk is placed after the opening, so the data file itself was written and opened without
    // it.
    if (c.full) disk.emplace(backups, 64 << 10);
    EXPECT_EQ(host.call("ensure_daily_backup", nlohmann::json::object()).error(),
              "the backup sorvik-" + today_utc() + ".sqlite3 could not be made: " + c.words);
    // The stand-in disk is SQLite's for the connections opened after it: the day's copy's own.
    if (!c.full)
      EXPECT_THAT(host.call("pre_import_backup", nlohmann::json::object()).error(),
                  ::testing::MatchesRegex("the backup sorvik-[-0-9]+-before-import\\.sqlite3 could not be made: " +
                                          std::string(c.words)));
    // No part of the failed copy, temporary or final, is left in the folder.
    EXPECT_EQ(names_in(backups), Names{});
  }
}

TEST(EnsureDailyBackup, FileWithoutSchemaGetsNone) {
  HostOnFile f(0);
  EXPECT_EQ(f.host.call("ensure_daily_backup", nlohmann::json::object()).value(), "null");
  // Without a schema the call answers null and does not even create the backups folder.
  EXPECT_FALSE(fs::exists(f.dir / "Books.backups"));
}

TEST(EnsureDailyBackup, CopiesTheSavedStateWhileAChangeIsOpen) {
  HostOnFile f(3);
  fs::remove_all(f.dir / "Books.backups");
  // The page's connection holds an uncommitted row, so the saved file still has 2000.
  exec_script(f.conn(), "BEGIN; INSERT INTO t VALUES ('pending');");
  EXPECT_EQ(f.host.call("ensure_daily_backup", nlohmann::json::object()).value(), "null");
  finish_daily_backups();
  EXPECT_EQ(row_count(f.dir / "Books.backups" / ("sorvik-" + today_utc() + ".sqlite3")), 2000);
  // Ends the change so the connection is left with no open transaction.
  exec_script(f.conn(), "COMMIT");
}

// Outside WAL mode a reader would block the page's writes: the copy is made at once on the
// page's connection, which cannot copy in the middle of a change.
TEST(VacuumInto, RefusedWhileTheGuestTransactionIsOpenAndLeavesNoFile) {
  HostOnFile f(3);
  fs::remove_all(f.dir / "Books.backups");
  // DELETE journal mode turns off WAL for the page's connection before the change begins.
  exec_script(f.conn(), "PRAGMA journal_mode = DELETE; BEGIN; INSERT INTO t VALUES ('pending');");
  for (const char* command : {"ensure_daily_backup", "pre_import_backup"}) {
    auto call = f.host.call(command, nlohmann::json::object());
    EXPECT_EQ(call.error(), "The data file has a change in progress; try again when it has been saved.") << command;
  }
  // Neither refused command left a file behind.
  EXPECT_TRUE(fs::is_empty(f.dir / "Books.backups"));
  exec_script(f.conn(), "COMMIT");
  EXPECT_EQ(f.host.call("ensure_daily_backup", nlohmann::json::object()).value(), "null");
  // After the commit the copy is made and includes the pending row: 2000 + 1 = 2001.
  EXPECT_EQ(row_count(f.dir / "Books.backups" / ("sorvik-" + today_utc() + ".sqlite3")), 2001);
}

TEST(VacuumInto, NeverReplacesAFileAndCleansUpAfterAFailure) {
  HostOnFile f(3);
  write_text(f.dir / "taken.sorvik", "mine");
  // An existing file is reported as already_there and left as it was.
  EXPECT_EQ(vacuum_into(f.conn(), f.dir / "taken.sorvik").value(), CopyOutcome::already_there);
  EXPECT_EQ(read_text(f.dir / "taken.sorvik"), "mine");
  // An authorizer that denies every action makes the copy fail.
  sqlite3_set_authorizer(f.conn().get(), [](void*, int, const char*, const char*, const char*, const char*) {
    return SQLITE_DENY;
  }, nullptr);
  EXPECT_FALSE(vacuum_into(f.conn(), f.dir / "copy.sorvik"));
  sqlite3_set_authorizer(f.conn().get(), nullptr, nullptr);
  // With the authorizer removed the same target is written.
  EXPECT_EQ(vacuum_into(f.conn(), f.dir / "copy.sorvik").value(), CopyOutcome::written);
  EXPECT_EQ(row_count(f.dir / "copy.sorvik"), 2000);
  // Only the open file's own companions and the two named files remain, so the failed attempt left
  // nothing.
  Names expected{"Books.sorvik", "Books.lock", "Books.backups", "Books.sorvik-wal", "Books.sorvik-shm",
                 "taken.sorvik", "copy.sorvik"};
  EXPECT_EQ(names_in(f.dir.path()), expected);
}

TEST(PreImportBackup, KeepsTheNewestFiveAndLeavesDailyCopies) {
  HostOnFile f(3);
  const fs::path folder = f.dir / "Books.backups";
  for (int i = 1; i <= 6; ++i)
    write_text(folder / fmt::format("sorvik-2020-01-01-00000{}-before-import.sqlite3", i), "");
  auto call = f.host.call("pre_import_backup", nlohmann::json::object());
  auto made = nlohmann::json::parse(call.value()).get<std::string>();
  EXPECT_TRUE(std::regex_match(fs::path(made).filename().string(),
                               std::regex(R"(sorvik-\d{4}-\d\d-\d\d-\d{6}-before-import\.sqlite3)")))
      << made;
  EXPECT_EQ(fs::path(made).parent_path(), folder);
  // The answer is the new copy's full path, inside the backups folder and holding all 2000 rows.
  EXPECT_EQ(row_count(made), 2000);
  Names pre_import;
  for (const auto& n : names_in(folder))
    if (is_pre_import_backup_name(n)) pre_import.insert(n);
  Names expected{fs::path(made).filename().string()};
  // Seven pre-import copies, trimmed to five, keep the new one and stamps 3 to 6.
  for (int i = 3; i <= 6; ++i) expected.insert(fmt::format("sorvik-2020-01-01-00000{}-before-import.sqlite3", i));
  EXPECT_EQ(pre_import, expected);
  // Pruning the pre-import family left today's daily copy in place.
  EXPECT_TRUE(fs::exists(folder / ("sorvik-" + today_utc() + ".sqlite3")));
}

TEST(PreImportBackup, FileWithoutSchemaAnswersTheEmptyText) {
  HostOnFile f(0);
  // Without a schema the answer is a JSON empty string rather than a path, and no folder is made.
  EXPECT_EQ(f.host.call("pre_import_backup", nlohmann::json::object()).value(), "\"\"");
  EXPECT_FALSE(fs::exists(f.dir / "Books.backups"));
}
