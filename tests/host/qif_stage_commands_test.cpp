/*
 * Tests the host's staging commands end to end. A StagingHost opens an in-memory schema database
 * holding one checking account and one existing transaction, writes QIF text into a temporary
 * directory for this process, and sends import_stage_file, import_preview_page, import_set_include
 * and import_discard through the TestHost. The staged import sits in a slot in host state:
 * restaging replaces it, a failed stage leaves it as it was, and discard empties it. One test
 * holds the connection lock and finds the blocked staging thread through /proc, to show that the
 * slot still answers while staging waits.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "commands/import_progress.h"
#include "fast_import/qif_file.h"
#include "fast_import/stage_file.h"
#include "fast_import/staged_import.h"
#include "qif_stage_fixtures.h"
#include "test_host.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keeps each event name with its JSON text, in the order they arrive; the mutex lets emit run on a
// thread other than the one reading events.
class RecordingWindow : public CallingWindow {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(m_);
    events.emplace_back(std::string(event), payload.dump());
  }
  std::vector<std::pair<std::string, std::string>> events;

 private:
  std::mutex m_;
};

struct StagingHost {
  TestHost host;
  // The process id in the name keeps test processes that run at the same time apart; the
  // destructor removes the whole directory.
  fs::path dir = fs::temp_directory_path() / ("qif-stage-cmd-" + std::to_string(::getpid()));

  StagingHost() {
    fs::create_directories(dir);
    // Puts a fresh schema database in place of the host's connection and seeds a -200 Shop entry
    // on 2024-01-02, which kThreeRows' D2/1/24 T-2 record matches when read day first.
    host.states.db.conn.lock()->db = schema_db();
    add_account(db(), 1, "Checking");
    add_txn(db(), 1, "2024-01-02", -200, "Shop");
  }
  ~StagingHost() { fs::remove_all(dir); }
  sqlite3* db() { return host.states.db.conn.lock()->get(); }

  // Writes in binary mode so line endings stay as given; the temporary stream is flushed and
  // closed at the end of the statement, before the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  // Dispatches directly rather than through host.call, so the caller holds the CallOutcome before
  // it is answered and can poll answered(); dateOrder is always DMY, which fits kThreeRows.
  CallOutcome stage(const std::string& path, std::shared_ptr<CallingWindow> window = nullptr) {
    host.pick(path);
    CallOutcome out;
    out.responder = std::make_shared<CapturingResponder>();
    json args{{"path", path}, {"dateOrder", "DMY"}};
    out.handled = dispatch_command(host.ctx, InvokeMessage{"import_stage_file", args, std::move(window), out.responder});
    return out;
  }
  // ordered_json keeps the key order the command wrote, which the exact dump comparisons rely on;
  // a null status applies no filter.
  nlohmann::ordered_json preview(std::uint64_t offset, std::uint64_t limit, json status = nullptr) {
    return nlohmann::ordered_json::parse(host.call("import_preview_page", {{"offset", offset}, {"limit", limit}, {"status", status}}).value());
  }
  // The tests read the answer as the number of included rows after the change: the listed seqs and
  // every row of the given status are both set.
  json include(json seqs, bool include, json status = nullptr) {
    return json::parse(host.call("import_set_include", {{"seqs", seqs}, {"include", include}, {"status", status}}).value());
  }
};

// Whether a thread of this process sleeps in the kernel on the futex word at `word`, as one that
// waits for a mutex held by another does: the word of a `Guarded` value's mutex is the value's
// address, its mutex coming first.
bool a_thread_waits_on(const void* word) {
  // Each thread's syscall file starts with the syscall number and then its first argument in hex;
  // a thread that gives no number, or another number, is skipped.
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    std::string first_argument;
    if (syscall >> number >> first_argument && number == SYS_futex &&
        std::stoull(first_argument, nullptr, 16) == reinterpret_cast<std::uintptr_t>(word))
      return true;
  }
  return false;
}

// Three rows: new, duplicate (of the existing 2 January entry), new. Dates are day first.
const char* kThreeRows = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                         "D1/1/24\nT-1\nPFirst\n^\nD2/1/24\nT-2\nPShop\n^\nD3/1/24\nT-3\nPThird\nMnote\n^\n";

}  // namespace

// Pins the exact order of the summary keys, the counts, the matched account and the first and last
// progress events.
TEST(StageCommands, StageAnswersSummaryAndProgress) {
  StagingHost h;
  auto window = std::make_shared<RecordingWindow>();
  auto call = h.stage(h.write("a.qif", kThreeRows), window);
  ASSERT_TRUE(call.handled);
  auto summary = nlohmann::ordered_json::parse(call.value());
  std::vector<std::string> keys;
  for (const auto& item : summary.items()) keys.push_back(item.key());
  // Keys are compared in order, so any summary field that is added or moved must be changed here
  // as well.
  EXPECT_EQ(keys, (std::vector<std::string>{"total", "new", "duplicate", "possible", "counterpart", "accounts",
                                            "warnings", "unsupported", "rules_applied", "parse_ms", "stage_ms",
                                            "dedupe_ms", "parts", "better_date_order", "unread_dates", "left_out"}));
  EXPECT_EQ(summary["total"], 3);
  EXPECT_EQ(summary["new"], 2);
  EXPECT_EQ(summary["duplicate"], 1);
  // existing_id 1 because the file's "Checking" matches the seeded account; rows counts all three
  // records.
  EXPECT_EQ(summary["accounts"].dump(), R"([{"idx":0,"name":"Checking","existing_id":1,"ty":"checking","rows":3}])");
  EXPECT_EQ(summary["parts"][0][0], "accounts_rules");
  // Only the first and last of the four events are checked; the two between are not.
  ASSERT_EQ(window->events.size(), 4u);
  EXPECT_EQ(window->events.front(), std::make_pair(std::string("import-progress"), std::string(R"({"frac":0.0,"stage":"parse"})")));
  EXPECT_EQ(window->events.back().second, R"({"frac":1.0,"stage":"staged"})");
}

// A day-first file staged month first lost its records whose day is above 12 and read the others
// with day and month swapped, and the screen could not tell. The summary now names the order that
// reads every date, and how many dates the chosen one cannot read.
TEST(StageCommands, SummaryNamesTheDateOrderThatReadsEveryDate) {
  StagingHost h;
  // Read as DMY, 02/05 is 2 May, while 02/13 and 02/14 have months 13 and 14 and cannot be read:
  // one row, two unread dates, and MDY named because it reads all three.
  auto month_first = h.write("us.qif", "!Type:Bank\nD02/05/2024\nT-1\n^\nD02/13/2024\nT-2\n^\nD02/14/2024\nT-3\n^\n");
  auto summary = nlohmann::ordered_json::parse(h.stage(month_first).value());
  EXPECT_EQ(summary["better_date_order"], "MDY");
  EXPECT_EQ(summary["unread_dates"], 2);
  EXPECT_EQ(summary["total"], 1);
  auto fitting = nlohmann::ordered_json::parse(h.stage(h.write("a.qif", kThreeRows)).value());
  // kThreeRows reads fully under the chosen DMY, so no better order is named.
  EXPECT_EQ(fitting["better_date_order"], nullptr);
  EXPECT_EQ(fitting["unread_dates"], 0);
}

TEST(StageCommands, PreviewPagesAndFilters) {
  StagingHost h;
  // With the slot empty, a preview is an error, not an empty page.
  EXPECT_EQ(h.host.call("import_preview_page", {{"offset", 0}, {"limit", 10}}).error(), "Nothing is staged for import.");
  h.stage(h.write("a.qif", kThreeRows)).value();
  auto all = h.preview(0, 10);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].dump(), R"({"seq":3,"account":"Checking","date":"2024-01-03","payee":"Third","memo":"note",)"
                           R"("amount":-300,"category":null,"transfer":null,"split_count":0,"status":"new",)"
                           R"("include":true,"note":null})");
  // The offset counts after the filter: the new rows are seqs 1 and 3, and offset 1 skips seq 1.
  auto new_rows = h.preview(1, 10, "new");
  ASSERT_EQ(new_rows.size(), 1u);
  EXPECT_EQ(new_rows[0]["seq"], 3);
  EXPECT_EQ(h.preview(0, 1).size(), 1u);
  // An offset past the end, a zero limit and an unknown status each give an empty page, not an
  // error.
  EXPECT_EQ(h.preview(5, 10).size(), 0u);
  EXPECT_EQ(h.preview(0, 0).size(), 0u);
  EXPECT_EQ(h.preview(0, 10, "nothing").size(), 0u);
  // Argument decoding rejects a negative offset before the command runs.
  EXPECT_EQ(h.host.call("import_preview_page", {{"offset", -1}, {"limit", 10}}).error(),
            "invalid args `offset` for command `import_preview_page`: invalid value: integer `-1`, expected u64");
}

TEST(StageCommands, PreviewPageHoldsAtMostFiveThousandRows) {
  StagingHost h;
  std::string qif = "!Type:Bank\n";
  for (int i = 0; i < 5100; ++i) qif += "D1/1/24\nT1\n^\n";
  h.stage(h.write("big.qif", qif)).value();
  // 5100 rows asked with limit 100000 give 5000, so the page size is capped at 5000.
  EXPECT_EQ(h.preview(0, 100000).size(), 5000u);
}

TEST(StageCommands, InclusionFlagsAndCounts) {
  StagingHost h;
  h.stage(h.write("a.qif", kThreeRows)).value();
  EXPECT_EQ(h.include(json::array(), true), 2);  // as staged: the duplicate is excluded
  // Seq 1 is already included, and the status adds the duplicate seq 2, so all 3 are included.
  EXPECT_EQ(h.include({1}, true, "duplicate"), 3);
  // Seqs 0 and 99 name no row and are passed over without error.
  EXPECT_EQ(h.include({0, 2, 99}, false), 2);  // only row 2 changes
  EXPECT_EQ(h.preview(0, 10, "duplicate")[0]["include"], false);
  EXPECT_EQ(h.include(json::array(), false, "new"), 0);
  // Seqs must be integers: 1.5 fails argument decoding.
  EXPECT_EQ(h.host.call("import_set_include", {{"seqs", {1.5}}, {"include", true}}).error(),
            "invalid args `seqs` for command `import_set_include`: invalid type: floating point `1.5`, expected i64");
}

TEST(StageCommands, RestagingReplacesAndFailuresKeepTheSlot) {
  StagingHost h;
  h.stage(h.write("a.qif", kThreeRows)).value();
  // The missing file fails, and the earlier three-row import stays in the slot.
  EXPECT_EQ(h.stage((h.dir / "missing.qif").string()).error(), "No such file or directory");
  EXPECT_EQ(h.preview(0, 10).size(), 3u);
  // A directory is refused with the same text the fixture's not_a_regular_file gives.
  EXPECT_EQ(h.stage(h.dir.string()).error(), not_a_regular_file(h.dir.string()));
  // A successful stage replaces the slot with the one-row import.
  h.stage(h.write("b.qif", "!Type:Bank\nD1/1/24\nT1\n^\n")).value();
  EXPECT_EQ(h.preview(0, 10).size(), 1u);
  EXPECT_EQ(h.host.call("import_discard", json::object()).value(), "null");
  // A second discard on the empty slot still answers null.
  EXPECT_EQ(h.host.call("import_discard", json::object()).value(), "null");
  EXPECT_EQ(h.host.call("import_set_include", {{"seqs", json::array()}, {"include", true}}).error(),
            "Nothing is staged for import.");
}

TEST(StageCommands, SlotIsAnsweredWhileAStageTaskWaitsForTheConnection) {
  StagingHost h;
  h.stage(h.write("a.qif", kThreeRows)).value();
  std::string fifo = (h.dir / "pipe.qif").string();
  // The FIFO must be refused by its file type; a read from it would block with no writer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CallOutcome waiting;
  {
    // While this guard lives, the stage task started next blocks once it needs the database.
    auto conn = h.host.states.db.conn.lock();  // as a long import would hold it
    waiting = h.stage(h.write("b.qif", "!Type:Bank\nD1/1/24\nT1\n^\n"));
    // The limit only ends a run that went wrong: sized for a heavily loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Stops when the task answers early, when a thread sleeps on the connection's futex, or when
    // the time limit ends.
    while (!waiting.answered() && !a_thread_waits_on(&h.host.states.db.conn) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(waiting.answered()) << waiting.responder->text();
    ASSERT_TRUE(a_thread_waits_on(&h.host.states.db.conn));
    // A FIFO is refused before the lock is taken: the answer comes while the lock is held.
    EXPECT_EQ(h.stage(fifo).error(), not_a_regular_file(fifo));
    // The first import's three rows and its count of 2 still answer while the stage waits, so
    // reading the slot does not need the connection lock.
    EXPECT_EQ(h.preview(0, 10).size(), 3u);
    EXPECT_EQ(h.include(json::array(), true), 2);
    EXPECT_FALSE(waiting.answered());
  }
  // Once the guard is released, the waiting stage finishes with a summary object and its one row
  // replaces the slot.
  EXPECT_TRUE(json::parse(waiting.value()).is_object());
  EXPECT_EQ(h.preview(0, 10).size(), 1u);
}

// Each tracked import records the id and name of the thread that frees it, so the test can check
// that discard and restage free the old import off the caller's thread, on one named drop-stage.
TEST(StageCommands, DiscardAndRestageFreeTheOldImportOnADropStageThread) {
  struct Freed {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::thread::id, std::string>> by;
  } freed;
  auto tracked = [&freed] {
    return std::shared_ptr<StagedImport>(new StagedImport, [&freed](StagedImport* p) {
      // A pthread name fits in 16 bytes with its terminator.
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      delete p;
      std::lock_guard lock(freed.m);
      freed.by.emplace_back(std::this_thread::get_id(), name);
      freed.cv.notify_all();
    });
  };
  StagingHost h;
  *h.host.states.stage.staged.lock() = tracked();
  // Discard frees the first tracked import.
  EXPECT_EQ(h.host.call("import_discard", json::object()).value(), "null");
  *h.host.states.stage.staged.lock() = tracked();
  // Restaging frees the second tracked import as the new one takes the slot.
  h.stage(h.write("a.qif", kThreeRows)).value();
  std::unique_lock lock(freed.m);
  // The limit only ends a run that went wrong: sized for a heavily loaded machine.
  ASSERT_TRUE(freed.cv.wait_for(lock, std::chrono::minutes(2), [&] { return freed.by.size() == 2; }));
  for (const auto& [id, name] : freed.by) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(name, "drop-stage");
  }
}

TEST(StageCommands, ProgressPayloadWritesNonFiniteFractionsAsNull) {
  RecordingWindow window;
  // NaN is written as a null frac; a null window on the line after it gets no event, which leaves
  // two.
  emit_import_progress(&window, "stage", std::nan(""));
  emit_import_progress(&window, "stage", 0.25);
  emit_import_progress(nullptr, "stage", 0.5);
  ASSERT_EQ(window.events.size(), 2u);
  EXPECT_EQ(window.events[0].second, R"({"frac":null,"stage":"stage"})");
  EXPECT_EQ(window.events[1].second, R"({"frac":0.25,"stage":"stage"})");
}

TEST(StageCommands, DateOrderTextsAreExact) {
  // Only exact upper-case DMY and YMD give 1 and 2; MDY, lower case and an absent value all give
  // 0.
  EXPECT_EQ(date_order_from("DMY"), 1);
  EXPECT_EQ(date_order_from("YMD"), 2);
  EXPECT_EQ(date_order_from("MDY"), 0);
  EXPECT_EQ(date_order_from("dmy"), 0);
  EXPECT_EQ(date_order_from(std::nullopt), 0);
}
