/*
 * Checks that host commands refuse any path the host did not itself hand to the page, and accept
 * every path it did hand out. A fixture writes a data file and a backup of it in a temporary
 * folder and makes the data file current. Calling list_backups on the current file is what hands
 * out the backup's path, which both tests rely on.
 */
#include <gtest/gtest.h>

#include "data_file_fixtures.h"
#include "data_files/recent_files.h"
#include "temp_folder.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each refusal is this text followed by the refused path, so a case's expected error is this
// prefix plus the path it quotes.
constexpr const char* kRefusal = "Only a file chosen in this program's own dialogs or lists can be used, not ";

// The data file becomes current through use_data_file, which records it in the folder's
// recent.json; the first test checks that list stays byte for byte the same.
struct HandedPathsHost {
  TempFolder dir;
  TestHost host;
  const fs::path books = dir / "Books.sorvik";
  const fs::path backup = dir / "Books.backups" / "sorvik-2025-03-01.sqlite3";

  HandedPathsHost() {
    write_data_file(books, 3);
    fs::create_directories(backup.parent_path());
    write_data_file(backup, 3);
    use_data_file(host.states, books, dir / "recent.json");
  }
};

}  // namespace

// A page that names a file it was never given creates, copies, reads and lists nothing.
TEST(HandedPaths, EveryCommandRefusesAPathTheHostNeverHandedOut) {
  HandedPathsHost h;
  write_text(h.dir / "other.qif", "!Type:Bank\nD01/02/2025\nT-1.00\n^\n");
  // Listing the current file's backups hands out the backup path. That is why the restore case
  // with the real backup is refused for its new path rather than its backup path.
  h.host.call("list_backups", {{"dbPath", h.books.string()}}).value();
  const std::string made = (h.dir / "authorized_keys").string();
  const std::string other = (h.dir / "other.qif").string();
  // `quoted` is the path the refusal must name. Where a command takes two paths and both are
  // foreign, the backup path is the one quoted, so it is checked first.
  struct Case { const char* command; json args; std::string quoted; };
  const Case cases[] = {
      {"db_switch", {{"mode", "new"}, {"path", made}}, made},
      {"db_switch", {{"mode", "saveas"}, {"path", made}}, made},
      {"db_switch", {{"mode", "open"}, {"path", other}}, other},
      {"restore_backup", {{"backupPath", h.backup.string()}, {"newPath", made}}, made},
      {"restore_backup", {{"backupPath", other}, {"newPath", made}}, other},
      {"qm_snapshot", {{"path", other}}, other},
      {"import_stage_file", {{"path", other}}, other},
      {"import_qif_file", {{"path", other}}, other},
      {"list_backups", {{"dbPath", other}}, other},
  };
  const std::string recent_before = read_text(h.dir / "recent.json");
  for (const auto& c : cases) {
    EXPECT_EQ(h.host.call(c.command, c.args).error(), kRefusal + c.quoted) << c.command << ' ' << c.args.dump();
    // A refusal must come before any work: no file appears at the new path, and the current data
    // file stays the same.
    EXPECT_FALSE(fs::exists(made)) << c.command;
    EXPECT_EQ(*h.host.states.db.current_path.lock(), h.books) << c.command;
  }
  EXPECT_EQ(read_text(h.dir / "recent.json"), recent_before);
  // No refused import may leave rows staged.
  EXPECT_FALSE(*h.host.states.stage.staged.lock());

  // A 5000-character path must not be echoed whole; the refusal stays under 300 characters.
  const std::string long_path = "/" + std::string(5000, 'p');
  const std::string refusal = h.host.call("import_stage_file", {{"path", long_path}}).error();
  EXPECT_LT(refusal.size(), 300u);
}

// Each way the host hands a path to the page lets the page name it.
TEST(HandedPaths, WhatTheHostHandedOutMayBeNamed) {
  HandedPathsHost h;
  const fs::path picked = h.dir / "Picked.sorvik";
  const fs::path recent = h.dir / "Recent.sorvik";
  const fs::path bench = h.dir / "bench.qif";
  // Five ways of handing out a path are exercised: the pick dialog, the recent files list, the
  // current file, a backup listed for it, and the path in the bench environment variable.
  h.host.pick(picked);
  add_recent_file(h.dir / "recent.json", recent.string());
  h.host.call("list_backups", {{"dbPath", h.books.string()}}).value();
  ScopedEnv named{"SORVIK_BENCH", bench.string()};
  for (const fs::path& path : {picked, recent, h.books, h.backup, bench})
    EXPECT_TRUE(h.host.call("list_backups", {{"dbPath", path.string()}}).responder->ok()) << path;
}
