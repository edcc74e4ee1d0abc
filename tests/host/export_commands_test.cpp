/*
 * Tests write_text_file, the command the page uses to save an export, together with pick_path.
 * pick sets platform.picked as the save dialog's answer and calls pick_path; a later write goes
 * through only to the exact path that dialog just returned, and only once. A successful write
 * replaces the file's contents with the bytes received and keeps its permissions. A write cut
 * short by a file-size limit, a target that is not a regular file, a folder that has gone, and
 * names up to 255 bytes are each checked, most of them also checking that no extra entry is left
 * in the folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "commands/page_lifecycle.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The exact refusal for any write that the last save dialog did not permit.
constexpr const char* kRefused = "Exports are written only to the file chosen in the save dialog";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page's export road: a save dialog that answers `chosen` (null when cancelled).
CallOutcome pick(TestHost& host, std::optional<fs::path> chosen, const char* mode = "save") {
  // platform.picked is what the dialog answers; nullopt makes the pick a cancel.
  host.platform.picked = chosen ? std::optional(chosen->string()) : std::nullopt;
  auto call = host.call("pick_path", {{"mode", mode}, {"title", "Export CSV"}, {"exts", {"csv"}}, {"defaultName", "a.csv"}});
  call.value();
  return call;
}

CallOutcome write(TestHost& host, const fs::path& path, const std::string& contents) {
  return host.call("write_text_file", {{"path", path.string()}, {"contents", contents}});
}

// Counts every entry, so any file left beside the target raises the count above what a test
// expects.
std::size_t entries_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(WriteTextFile, ReplacesTheChosenFileWithTheBytesAsReceivedKeepingItsMode) {
  TempFolder dir;
  const auto path = dir / "Checking.csv";
  std::ofstream(path) << "a much longer earlier content\n";
  // Owner-only bits, which the check at the end expects to find unchanged after the write.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  TestHost host;
  pick(host, path);
  // CRLF, a quoted comma and multi-byte UTF-8: the file must hold exactly these bytes, with no
  // line-ending or encoding change.
  const std::string text = "Payee\r\n\"Café — Split\",1.50\n";
  EXPECT_EQ(write(host, path, text).value(), "null");
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // One entry: the file kept its name, with nothing left beside it.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteTextFile, WritesOnlyThePathTheSaveDialogJustReturnedAndOnlyOnce) {
  TempFolder dir;
  const auto chosen = dir / "chosen.csv", other = dir / "other.csv";
  struct Case {
    const char* name;
    // before brings a fresh host into the state under test; target is the path then written.
    void (*before)(TestHost&, const fs::path& chosen, const fs::path& other);
    fs::path target;
  };
  // No case leaves a usable permission: no pick, a pick for another path, a pick made in open
  // mode, a permission already used, one spent by a refused write to another path, one replaced by
  // a cancel, or one cleared by page_loaded.
  const Case cases[] = {
      {"no dialog", [](TestHost&, const fs::path&, const fs::path&) {}, chosen},
      {"another path than the dialog's", [](TestHost& h, const fs::path& c, const fs::path&) { pick(h, c); }, other},
      {"an open dialog's path", [](TestHost& h, const fs::path& c, const fs::path&) { pick(h, c, "open"); }, chosen},
      {"a second write",
       [](TestHost& h, const fs::path& c, const fs::path&) {
         pick(h, c);
         write(h, c, "first").value();
       },
       chosen},
      {"after a refused write",
       [](TestHost& h, const fs::path& c, const fs::path& o) {
         pick(h, c);
         write(h, o, "x").error();
       },
       chosen},
      {"after a cancelled dialog",
       [](TestHost& h, const fs::path& c, const fs::path&) {
         pick(h, c);
         pick(h, std::nullopt);
       },
       chosen},
      {"after the page reloaded",
       [](TestHost& h, const fs::path& c, const fs::path&) {
         pick(h, c);
         page_loaded(h.ctx);
       },
       chosen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files from an earlier case are removed, so the read below sees only what this case wrote.
    fs::remove(chosen);
    fs::remove(other);
    TestHost host;
    c.before(host, chosen, other);
    EXPECT_EQ(write(host, c.target, "secret").error(), kRefused);
    // A missing file reads as empty, so this holds both when nothing was written and when an
    // earlier write stands.
    EXPECT_NE(read_file(c.target), "secret");
  }
}

TEST(WriteTextFile, AFailedWriteLeavesTheOldFileAsItWas) {
  TempFolder dir;
  const auto path = dir / "report.csv";
  std::ofstream(path) << "old report\r\n";
  TestHost host;
  pick(host, path);
  // A file-size limit makes the write fail part-way, as a full disk would.
  auto* earlier = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Soft limit of 16 bytes with the hard limit unchanged, so the old limit can be set back; 4096
  // bytes then cannot be written in full.
  const rlimit small{16, limit.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto call = write(host, path, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, earlier);
  // A file-size failure is told with the same words as a lack of room.
  EXPECT_EQ(call.error(), "report.csv could not be written: there is no room for it there. Choose another place, then export again.");
  EXPECT_EQ(read_file(path), "old report\r\n");
  // Old contents and a single entry show the partial bytes reached neither the file nor any entry
  // left beside it.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteTextFile, RefusesWhatIsNotARegularFileAndWritesThroughALink) {
  TempFolder dir;
  fs::create_directory(dir / "folder.csv");
  ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
  fs::create_symlink(dir / "gone.csv", dir / "dangling.csv");
  // A folder, a FIFO and a link to a file that does not exist are each refused with the same
  // message, even after a pick for that path.
  for (const char* name : {"folder.csv", "pipe.csv", "dangling.csv"}) {
    SCOPED_TRACE(name);
    TestHost host;
    pick(host, dir / name);
    EXPECT_EQ(write(host, dir / name, "x").error(), (dir / name).string() + " is not a regular file");
  }
  // The dangling link was not followed to create its target.
  EXPECT_FALSE(fs::exists(dir / "gone.csv"));

  std::ofstream(dir / "real.csv") << "old";
  fs::create_symlink(dir / "real.csv", dir / "link.csv");
  TestHost host;
  pick(host, dir / "link.csv");
  EXPECT_EQ(write(host, dir / "link.csv", "new").value(), "null");
  // The link stays a link and its target gets the new text: the write follows the link rather than
  // replacing it.
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "real.csv"), "new");
}

// A folder gone since the dialog is told in words, not in the system's.
TEST(WriteTextFile, AMissingFolderIsToldInWords) {
  TempFolder dir;
  TestHost host;
  pick(host, dir / "no" / "x.csv");
  EXPECT_EQ(write(host, dir / "no" / "x.csv", "x").error(),
            "x.csv could not be written: the folder it was to go in is not there any more. Choose another place, "
            "then export again.");
  // A write without contents is rejected at decoding, so x.csv is never made.
  EXPECT_EQ(host.call("write_text_file", {{"path", (dir / "x.csv").string()}}).error(),
            "invalid args `contents` for command `write_text_file`: missing field `contents`");
  EXPECT_FALSE(fs::exists(dir / "x.csv"));
}

TEST(WriteTextFile, WritesNamesUpToTheLongestTheSystemAllows) {
  TempFolder dir;
  for (std::size_t length : {236u, 237u, 246u, 255u}) {
    SCOPED_TRACE(length);
    // length - 4 leaves room for .csv, so the whole name is exactly length bytes, up to 255.
    const auto path = dir / (std::string(length - 4, 'r') + ".csv");
    TestHost host;
    pick(host, path);
    EXPECT_EQ(write(host, path, "Date,Amount\n").value(), "null");
    EXPECT_EQ(read_file(path), "Date,Amount\n");
  }
  // Four files, one per length, and nothing else left beside them.
  EXPECT_EQ(entries_in(dir.path()), 4u);
}
