// The Quicken for Mac snapshot: qm_snapshot's private copy, discard_temp deleting only what the host
// issued, and the page's ATTACH held to those copies. The temporary folder is one of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "base/statement.h"
#include "commands/step_limits.h"
#include "data_file_fixtures.h"
#include "data_files/quicken_snapshot.h"
#include "main/setup_app.h"
#include "sql_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kUnreadable = "encrypted: file is not a readable SQLite database";
constexpr std::string_view kNotIssued = "SQL rejected: only a snapshot made by qm_snapshot may be attached";

// Writes a small SQLite store with one table to `file`.
void write_store(const fs::path& file) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  SqliteHandle db(raw);
  ASSERT_TRUE(run_script(db.get(), "PRAGMA journal_mode = WAL; CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME);"
                                   "INSERT INTO ZACCOUNT VALUES (1, 'Checking')"));
}

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Everything under the folder, so that a test sees what was made or deleted.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> out(fs::recursive_directory_iterator(folder), {});
  std::ranges::sort(out);
  return out;
}

struct QuickenSnapshot : ::testing::Test {
  SqlHost host;
  TempFolder files;
  TempFolder temp;
  ScopedEnv tmpdir{"TMPDIR", temp.path().string()};

  CallOutcome snapshot(const fs::path& path) {
    host.pick(path);
    return host.call("qm_snapshot", {{"path", path.string()}});
  }
  fs::path snapshot_path(const fs::path& path) { return json::parse(snapshot(path).value()).get<std::string>(); }
  CallOutcome discard(const std::string& path) { return host.call("discard_temp", {{"path", path}}); }
  CallOutcome attach(const std::string& sql, const std::string& path) { return host.run(sql, json::array({path})); }
};

TEST_F(QuickenSnapshot, CopiesAPackageOrAFileIntoAPrivateFolderUnderAFreshName) {
  fs::create_directory(files / "Books.quicken");
  write_store(files / "Books.quicken" / "data");
  write_store(files / "loose.sqlite3");
  const auto store_before = file_bytes(files / "Books.quicken" / "data");

  const fs::path first = snapshot_path(files / "Books.quicken");
  const fs::path second = snapshot_path(files / "Books.quicken");
  const fs::path loose = snapshot_path(files / "loose.sqlite3");
  EXPECT_EQ(file_bytes(files / "Books.quicken" / "data"), store_before);
  for (const auto& copy : {first, second, loose}) {
    EXPECT_EQ(copy.parent_path().parent_path(), temp.path());
    EXPECT_TRUE(copy.parent_path().filename().string().starts_with("sorvik-qm-")) << copy;
    EXPECT_EQ(mode_of(copy.parent_path()), 0700u) << copy;
    EXPECT_EQ(mode_of(copy), 0600u) << copy;
  }
  EXPECT_NE(first.parent_path(), second.parent_path());
  EXPECT_TRUE(fs::exists(first)) << "a second snapshot leaves the first alone";

  // The page attaches the copy read-only, reads it, and detaches it.
  EXPECT_EQ(attach("ATTACH DATABASE ? AS qm", first.string()).value(), R"({"changes":0,"lastId":0})");
  EXPECT_EQ(host.rows("SELECT ZNAME FROM qm.ZACCOUNT"), json::parse(R"([{"ZNAME":"Checking"}])"));
  EXPECT_EQ(host.run("INSERT INTO qm.ZACCOUNT VALUES (2, 'x')").error(), "attempt to write a readonly database");
  host.run("DETACH DATABASE qm").value();
}

TEST_F(QuickenSnapshot, AnswersNoDataFileForAMissingPathOrAPackageWithoutData) {
  fs::create_directory(files / "Empty.quicken");
  EXPECT_EQ(snapshot(files / "missing.quicken").error(),
            "No Quicken data file at " + (files / "missing.quicken").string());
  EXPECT_EQ(snapshot(files / "Empty.quicken").error(), "No Quicken data file at " + (files / "Empty.quicken" / "data").string());
  EXPECT_TRUE(entries(temp.path()).empty());
}

// Random bytes and an encrypted store look alike to SQLite: neither has the database header.
TEST_F(QuickenSnapshot, AnUnreadableFileIsReportedAsEncryptedAndLeavesNothing) {
  const std::pair<const char*, std::string> stores[] = {
      {"random", std::string("\x8f\x13\xa7 not a database at all \x01\x02", 28) + std::string(4096, '\x5a')},
      {"encrypted", std::string(8192, '\xc3')},
  };
  for (const auto& [name, bytes] : stores) {
    std::ofstream(files / name, std::ios::binary) << bytes;
    EXPECT_EQ(snapshot(files / name).error(), kUnreadable) << name;
  }
  EXPECT_TRUE(entries(temp.path()).empty());
}

// A store cut short is damaged; SQLite's own words would name the copy being written.
TEST_F(QuickenSnapshot, ATruncatedStoreIsReportedAsDamagedAndLeavesNothing) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((files / "whole").c_str(), &raw), SQLITE_OK);
  SqliteHandle whole(raw);
  ASSERT_TRUE(run_script(whole.get(), "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, ZNAME);"
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                      "INSERT INTO ZACCOUNT SELECT i, printf('%.60c', 'x') FROM n"));
  whole.reset();
  const std::string bytes = file_bytes(files / "whole");
  for (std::size_t size : {std::size_t{100}, std::size_t{4096}, bytes.size() / 2}) {
    const fs::path cut = files / ("cut-" + std::to_string(size));
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, size);
    EXPECT_EQ(snapshot(cut).error(), "damaged: the file is damaged or is not a Quicken for Mac data file") << size;
  }
  EXPECT_TRUE(entries(temp.path()).empty());
}

TEST_F(QuickenSnapshot, DiscardDeletesOnlyASnapshotThisHostIssued) {
  write_store(files / "data");
  const fs::path issued = snapshot_path(files / "data");
  const fs::path folder = issued.parent_path();
  std::ofstream(temp / "sorvik-qm-other.sqlite3") << "x";
  fs::create_directory(temp / "sorvik-sibling");
  std::ofstream(temp / "sorvik-sibling" / "snapshot.sqlite3") << "x";
  const auto before = entries(temp.path());

  const std::string not_issued[] = {
      (temp / "sorvik-qm-other.sqlite3").string(),
      (temp / "sorvik-sibling" / "snapshot.sqlite3").string(),
      (folder / ".." / folder.filename() / "snapshot.sqlite3").string(),
      (folder / "." / "snapshot.sqlite3").string(),
      folder.string(),
      temp.path().string(),
      (files / "data").string(),
      "",
  };
  for (const auto& path : not_issued) EXPECT_EQ(discard(path).value(), "null") << path;
  EXPECT_EQ(entries(temp.path()), before);
  EXPECT_TRUE(fs::exists(files / "data"));

  EXPECT_EQ(discard(issued.string()).value(), "null");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(discard(issued.string()).value(), "null");
}

TEST_F(QuickenSnapshot, ThePageAttachesNothingButAnIssuedSnapshot) {
  write_store(files / "data");
  const fs::path issued = snapshot_path(files / "data");
  const fs::path planted = files / "planted.sqlite3";
  const std::pair<std::string, std::string> refused[] = {
      {"ATTACH DATABASE ? AS qm", planted.string()},
      {"ATTACH DATABASE ? AS qm", (issued.parent_path() / "." / "snapshot.sqlite3").string()},
      {"ATTACH DATABASE ? || '' AS qm", issued.string()},
      {"ATTACH DATABASE '" + planted.string() + "' AS qm", issued.string()},
  };
  for (const auto& [sql, path] : refused) {
    EXPECT_EQ(attach(sql, path).error(), kNotIssued) << sql << " " << path;
    EXPECT_EQ(host.query(sql, json::array({path})).error(), kNotIssued) << sql;
    EXPECT_EQ(host.batch(json::array({json::array({sql, json::array({path})})})).error(), kNotIssued) << sql;
  }
  EXPECT_EQ(host.exec("ATTACH '" + planted.string() + "' AS qm").error(), kNotIssued);
  EXPECT_FALSE(fs::exists(planted));

  // Attached once, the statement stays cached: a later ATTACH of another file is still refused.
  attach("ATTACH ? AS qm", issued.string()).value();
  host.run("DETACH qm").value();
  EXPECT_EQ(attach("ATTACH ? AS qm", planted.string()).error(), kNotIssued);

  discard(issued.string()).value();
  EXPECT_EQ(attach("ATTACH ? AS qm", issued.string()).error(), kNotIssued);
  EXPECT_FALSE(fs::exists(planted));
  EXPECT_FALSE(fs::exists(issued));
}

// Attached inside a transaction, a read snapshot stays locked to it and cannot be detached.
TEST_F(QuickenSnapshot, AttachIsRefusedInsideATransaction) {
  write_store(files / "data");
  const fs::path issued = snapshot_path(files / "data");
  host.exec("BEGIN").value();
  EXPECT_EQ(attach("ATTACH ? AS qm", issued.string()).error(),
            "SQL rejected: a Quicken snapshot is attached only outside a transaction");
  host.exec("ROLLBACK").value();
  attach("ATTACH ? AS qm", issued.string()).value();
  host.run("DETACH qm").value();
}

}  // namespace

// A copy is deleted when the page discards it or the host ends; one left by a process killed in
// between is deleted at the next start, and a copy that another running window still holds stays.
TEST_F(QuickenSnapshot, ACopyLeftByAKilledProcessIsClearedAtTheNextStart) {
  write_store(files / "data");
  auto killed = snapshot_quicken_store(files / "data", temp.path(), kPageValueLimit);
  auto running = snapshot_quicken_store(files / "data", temp.path(), kPageValueLimit);
  ASSERT_TRUE(killed && running);
  // The kill: the process and its hold on the copy's folder end, the files stay.
  ASSERT_EQ(killed->folder.close(), 0);
  fs::create_directory(temp / "sorvik-qm-notes");
  std::ofstream(temp / "sorvik-qm-notes" / "keep.txt") << "x";
  {
    ScopedEnv no_db("SORVIK_DB", std::nullopt);
    ::testing::internal::CaptureStderr();
    auto started = setup_app(files / "app");
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << started.error();
  }
  EXPECT_FALSE(fs::exists(killed->file.parent_path()));
  EXPECT_TRUE(fs::exists(running->file));
  EXPECT_TRUE(fs::exists(temp / "sorvik-qm-notes" / "keep.txt"));
}
