/*
 * Runs the app's setup against a temporary share folder and checks which data file it opens. It
 * also checks how it moves data over from older app folders, what it records in the recent list,
 * and how it falls back to a scratch file when the chosen file cannot be opened. Each test lays
 * out folders and files under `root`, then calls start(), which runs setup_app on the current
 * folder while capturing stderr. It then reads the resulting states back through Started. The
 * data-file environment variable is cleared for every test, so it picks the file only in the tests
 * that set it.
 */
#include "main/setup_app.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data_file_fixtures.h"
#include "data_files/open_data_file.h"
#include "data_files/recent_files.h"
#include "sql_guard/page_guard.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class SetupApp : public ::testing::Test {
 protected:
  TempFolder root;
  // Cleared so a value in the test runner's environment cannot pick the data file.
  ScopedEnv no_db{"SORVIK_DB", std::nullopt};
  const fs::path share = root / "share";
  const fs::path current = share / "com.bramloft.app";
  const fs::path pelmcart = share / "com.pelmcart.app";
  const fs::path sorvik_desktop = share / "app.sorvik.desktop";

  // What one setup left behind. states is null when setup failed, and err holds whatever was
  // written to stderr either way.
  struct Started {
    std::unique_ptr<HostStates> states;
    std::string err;

    fs::path current_path() const { return *states->db.current_path.lock(); }
    // The file SQLite really has open, which differs from current_path after a failed open.
    fs::path open_file() const { return sqlite3_db_filename(states->db.conn.lock()->get(), "main"); }
    std::optional<FailedOpen> failure() const { return *states->fail.record.lock(); }
    std::vector<std::string> recent() const { return read_recent_files(states->db.recent_json); }
  };

  // A failed setup fails the test here, yet the captured stderr is still returned for the test to
  // read. Tests that expect failure call setup_app directly.
  Started start() {
    ::testing::internal::CaptureStderr();
    auto result = setup_app(current);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result) << (result ? "" : result.error());
    if (!result) return {nullptr, err};
    return {std::move(*result), err};
  }
};

}  // namespace

TEST_F(SetupApp, FirstStartCreatesFolderDataFileAndRecentList) {
  auto s = start();
  EXPECT_EQ(s.current_path(), current / "sorvik.sqlite3");
  EXPECT_EQ(s.open_file(), current / "sorvik.sqlite3");
  EXPECT_TRUE(fs::is_regular_file(current / "sorvik.lock"));
  // The recent list is written as a JSON array holding exactly the created file.
  EXPECT_EQ(read_text(current / "recent.json"), nlohmann::json::array({(current / "sorvik.sqlite3").string()}).dump());
  EXPECT_FALSE(s.failure());
  EXPECT_EQ(s.err, "");
}

// The current folder exists but is empty, which counts as holding no data. The older folder is
// therefore moved in whole: it disappears, and its backups folder arrives in the current one.
TEST_F(SetupApp, TakesOverTheOlderFolderWhenCurrentHasNoData) {
  fs::create_directories(current);
  fs::create_directories(pelmcart / "sorvik.backups");
  write_data_file(pelmcart / "sorvik.sqlite3", 0);
  add_recent_file(pelmcart / "recent.json", (pelmcart / "sorvik.sqlite3").string());
  auto s = start();
  EXPECT_FALSE(fs::exists(pelmcart));
  EXPECT_TRUE(fs::is_directory(current / "sorvik.backups"));
  EXPECT_EQ(s.current_path(), current / "sorvik.sqlite3");
  EXPECT_EQ(s.open_file(), current / "sorvik.sqlite3");
  // The moved recent list keeps its entry under the old path, behind the file just opened.
  EXPECT_EQ(s.recent(), (std::vector<std::string>{(current / "sorvik.sqlite3").string(),
                                                  (pelmcart / "sorvik.sqlite3").string()}));
}

// With two legacy folders present, only one is moved; the other keeps its data file where it was.
TEST_F(SetupApp, TakesOverOnlyTheNewerLegacyFolder) {
  // The comma expression creates the folder before its file path is passed on.
  write_data_file((fs::create_directories(pelmcart), pelmcart / "sorvik.sqlite3"), 0);
  write_data_file((fs::create_directories(sorvik_desktop), sorvik_desktop / "sorvik.sqlite3"), 0);
  start();
  EXPECT_FALSE(fs::exists(pelmcart));
  EXPECT_TRUE(fs::is_regular_file(sorvik_desktop / "sorvik.sqlite3"));
}

TEST_F(SetupApp, TakesOverTheOldestFolderWhenItIsTheOnlyOne) {
  write_data_file((fs::create_directories(sorvik_desktop), sorvik_desktop / "sorvik.sqlite3"), 0);
  auto s = start();
  EXPECT_FALSE(fs::exists(sorvik_desktop));
  EXPECT_EQ(s.open_file(), current / "sorvik.sqlite3");
}

// A single unrelated file in the current folder is enough to stop any take-over, so a fresh data
// file is made there and the legacy one stays.
TEST_F(SetupApp, CurrentFolderWithAnyEntryTakesNothingOver) {
  fs::create_directories(current);
  write_text(current / "unrelated.txt", "x");
  write_data_file((fs::create_directories(pelmcart), pelmcart / "sorvik.sqlite3"), 0);
  auto s = start();
  EXPECT_TRUE(fs::is_regular_file(pelmcart / "sorvik.sqlite3"));
  EXPECT_EQ(s.open_file(), current / "sorvik.sqlite3");
}

TEST_F(SetupApp, FailedTakeOverRunsOnTheLegacyFolder) {
  fs::create_directories(share);
  // A plain file stands where the current folder must go. The move fails and the app runs in place
  // from the legacy folder, recent list included.
  write_text(current, "a file where the folder should be");
  write_data_file((fs::create_directories(pelmcart), pelmcart / "sorvik.sqlite3"), 0);
  auto s = start();
  EXPECT_EQ(s.open_file(), pelmcart / "sorvik.sqlite3");
  EXPECT_EQ(s.states->db.recent_json, pelmcart / "recent.json");
}

TEST_F(SetupApp, SorvikDbWinsOverRecentListAndLeavesItUnchanged) {
  fs::create_directories(current);
  write_data_file(root / "listed.sorvik", 0);
  add_recent_file(current / "recent.json", (root / "listed.sorvik").string());
  const std::string before = read_text(current / "recent.json");
  // The variable names a file that does not exist yet. Setup opens it there, and the recent list
  // stays byte for byte as it was.
  ScopedEnv db("SORVIK_DB", (root / "chosen.sorvik").string());
  auto s = start();
  EXPECT_EQ(s.open_file(), root / "chosen.sorvik");
  EXPECT_EQ(read_text(current / "recent.json"), before);
}

TEST_F(SetupApp, MissingRecentEntriesAreSkippedAndTheOpenedOneMovesFirst) {
  fs::create_directories(current);
  write_data_file(root / "second.sorvik", 0);
  add_recent_file(current / "recent.json", (root / "second.sorvik").string());
  // gone.sorvik is never written, so it is passed over when choosing the file to open. It stays in
  // the list, behind the file that was opened.
  add_recent_file(current / "recent.json", (root / "gone.sorvik").string());
  auto s = start();
  EXPECT_EQ(s.open_file(), root / "second.sorvik");
  EXPECT_EQ(s.recent(),
            (std::vector<std::string>{(root / "second.sorvik").string(), (root / "gone.sorvik").string()}));
}

TEST_F(SetupApp, FailedOpenFallsBackToAFreshScratchFile) {
  // A folder with a data file's name cannot be opened. A scratch file is written beforehand so the
  // test can see it replaced rather than reused.
  fs::create_directories(current / "folder.sorvik");
  add_recent_file(current / "recent.json", (current / "folder.sorvik").string());
  const std::string before = read_text(current / "recent.json");
  write_data_file(current / "_recovery_scratch.sqlite3", 4);
  auto s = start();
  // current_path names the file that failed, while SQLite has the scratch file open.
  EXPECT_EQ(s.current_path(), current / "folder.sorvik");
  EXPECT_EQ(s.open_file(), current / "_recovery_scratch.sqlite3");
  EXPECT_EQ(query_user_version(*s.states->db.conn.lock()).value(), 0) << "the scratch file is recreated empty";
  ASSERT_TRUE(s.failure());
  EXPECT_EQ(s.failure()->failed_path, (current / "folder.sorvik").string());
  EXPECT_EQ(s.failure()->failed_message,
            "folder.sorvik is a folder, not a Bramloft data file; nothing was changed. Open a Bramloft data file, or "
            "start a new one.");
  // The same path and message are also written to stderr, as one line.
  EXPECT_EQ(s.err, "open failed for " + s.failure()->failed_path + ": " + s.failure()->failed_message + "\n");
  // A failed open leaves the recent list untouched.
  EXPECT_EQ(read_text(current / "recent.json"), before);
}

TEST_F(SetupApp, FileLockedByAnotherOpeningFallsBackWithTheBusyText) {
  fs::create_directories(current);
  // Another opening holds the default data file, so setup's own open is refused as busy.
  auto other = open_data_file(current / "sorvik.sqlite3", install_page_guard);
  ASSERT_TRUE(other);
  auto s = start();
  ASSERT_TRUE(s.failure());
  EXPECT_EQ(s.failure()->failed_message, kFileBusyMessage);
  EXPECT_EQ(s.open_file(), current / "_recovery_scratch.sqlite3");
  // Nothing opened as asked, so no recent list is written.
  EXPECT_FALSE(fs::exists(current / "recent.json"));
}

TEST_F(SetupApp, ScratchFileInUseElsewhereIsNeitherDeletedNorOpened) {
  fs::create_directories(current);
  // Both the default file and the scratch file are held, so setup has nowhere to fall back to and
  // fails with the busy text.
  auto main_file = open_data_file(current / "sorvik.sqlite3", install_page_guard);
  auto scratch = open_data_file(current / "_recovery_scratch.sqlite3", install_page_guard);
  ASSERT_TRUE(main_file && scratch);
  exec_script(scratch->conn, "CREATE TABLE kept(x); INSERT INTO kept VALUES (1);");
  ::testing::internal::CaptureStderr();
  auto result = setup_app(current);
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kFileBusyMessage);
  // The holder can still write to the scratch file, and a fresh connection reads its table. Setup
  // therefore neither deleted it nor opened it.
  exec_script(scratch->conn, "INSERT INTO kept VALUES (2);");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open((current / "_recovery_scratch.sqlite3").c_str(), &reader), SQLITE_OK);
  exec_script(reader, "SELECT * FROM kept");
  sqlite3_close(reader);
}

TEST_F(SetupApp, UncreatableFolderIsASetupError) {
  fs::create_directories(root / "blocked");
  write_text(root / "blocked" / "file", "x");
  // A regular file stands in the folder's path, so creating the folder fails and the operating
  // system's text comes back as the error.
  auto result = setup_app(root / "blocked" / "file" / "com.bramloft.app");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Not a directory");
}
