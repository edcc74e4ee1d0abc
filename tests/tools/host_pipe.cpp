// The host's commands over a pipe, for the page's tests: opens the data file named by the first
// argument as the program does, keeping the recent list beside it, then answers one JSON line on stdout for each JSON line
// {"id":N,"cmd":"…","args":{…}} on stdin, read and bounded as the program's bridge reads a call, through the
// real dispatcher. Ends at the end of stdin, closing the data file as the program does.
// A line {"id":N,"pick":PATH-or-null} is no command: it queues the answer of the next file dialog,
// so that a save dialog's path reaches the host as the program's own dialog would give it.
// With --test-ca FILE, https_request trusts the PEM certificates in FILE instead of the roots
// compiled into the program: how the page's tests reach the loopback stand-in of tests/standin.
// With --full-disk FOLDER, SQLite's files under FOLDER find the disk full (full_disk_vfs.h).
// With --statement-limit-ms N, each of the page's statements may run N milliseconds instead of the
// program's limit: how the page's tests meet a stopped statement without waiting for the real one.
// With --call-limit BYTES, a line longer than BYTES is refused as the program refuses a call over its
// limit: how the page's tests meet that limit without sending tens of megabytes.
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/call_text.h"
#include "commands/current_data_file.h"
#include "commands/dispatch.h"
#include "commands/handed_paths.h"
#include "commands/page_lifecycle.h"
#include "data_files/open_data_file.h"
#include "data_files/path_text.h"
#include "data_files/recent_files.h"
#include "full_disk_vfs.h"
#include "sql_guard/page_guard.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Answers go out whole, one line each, from the reading thread and from task threads alike, on
// the process's standard output. What commands print themselves (the performance log) goes to
// standard error instead, so that the answers stay the only lines of the output.
class AnswerOut {
 public:
  AnswerOut() : out_(fdopen(dup(STDOUT_FILENO), "w")) { dup2(STDERR_FILENO, STDOUT_FILENO); }
  ~AnswerOut() { std::fclose(out_); }
  void write(const std::string& line) {
    std::lock_guard lk(m_);
    std::fputs((line + '\n').c_str(), out_);
    std::fflush(out_);
  }

 private:
  std::mutex m_;
  std::FILE* out_;
};

class LineResponder : public Responder {
 public:
  LineResponder(AnswerOut& out, json id) : out_(out), id_(std::move(id)) {}
  // The answer is JSON text already: it is placed as it is.
  void resolve(std::string json_text) override {
    out_.write(fmt::format(R"({{"id":{},"ok":true,"value":{}}})", id_.dump(), json_text));
  }
  void reject(std::string text) override { out_.write(json{{"id", id_}, {"ok", false}, {"error", text}}.dump()); }

 private:
  AnswerOut& out_;
  json id_;
};

class PipePlatform : public Platform {
 public:
  ~PipePlatform() override {
    for (auto& t : threads_) t.join();
  }
  void spawn(std::function<void()> fn) override {
    std::lock_guard lk(m_);
    threads_.emplace_back(std::move(fn));
  }
  // A pipe has nobody to ask: each dialog takes the next queued answer, a cancel when none is queued.
  std::optional<std::string> pick_path(const PickPathRequest&) override {
    std::lock_guard lk(m_);
    if (picks_.empty()) return std::nullopt;
    auto answer = std::move(picks_.front());
    picks_.pop_front();
    return answer;
  }
  void queue_pick(std::optional<std::string> answer) {
    std::lock_guard lk(m_);
    picks_.push_back(std::move(answer));
  }
  void exit_app(int) override {}

 private:
  std::mutex m_;
  std::vector<std::jthread> threads_;
  std::deque<std::optional<std::string>> picks_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string test_ca;
  std::optional<FullDiskVfs> full_disk;
  std::optional<std::chrono::milliseconds> statement_limit;
  std::size_t call_limit = kCallTextLimit;
  int arg = 1;
  for (; arg + 1 < argc; arg += 2) {
    const std::string_view flag = argv[arg];
    if (flag == "--full-disk") {
      full_disk.emplace(argv[arg + 1], 0);
    } else if (flag == "--test-ca") {
      std::ifstream pem(argv[arg + 1]);
      test_ca.assign(std::istreambuf_iterator<char>(pem), {});
      if (!pem || test_ca.empty()) {
        std::cerr << "cannot read the test CA " << argv[arg + 1] << '\n';
        return 2;
      }
    } else if (flag == "--statement-limit-ms") {
      statement_limit = std::chrono::milliseconds(std::atoll(argv[arg + 1]));
    } else if (flag == "--call-limit") {
      call_limit = std::strtoull(argv[arg + 1], nullptr, 10);
    } else {
      break;
    }
  }
  if (arg != argc - 1) {
    std::cerr << "usage: host_pipe [--test-ca FILE] [--full-disk FOLDER] [--statement-limit-ms N] [--call-limit BYTES] DATA_FILE\n";
    return 2;
  }
  const fs::path path = fs::absolute(argv[arg]);
  auto opened = open_data_file(path, install_page_guard);
  if (!opened) {
    std::cerr << "open failed: " << opened.error() << '\n';
    return 1;
  }
  HostStates states;
  if (!test_ca.empty()) states.services.https.trust_roots = test_ca;
  if (statement_limit) states.db.statement_limit = *statement_limit;
  states.db.recent_json = path.parent_path() / "recent.json";
  add_recent_file(states.db.recent_json, path_text(path));
  *states.db.conn.lock() = std::move(opened->conn);
  *states.db.current_path.lock() = path;
  hand_out_path(states, path_text(path));
  *states.db.lock_file.lock() = std::move(opened->lock);

  AnswerOut out;
  PipePlatform platform;
  HostContext ctx{platform, states};
  page_loaded(ctx);

  // Requests of an import carry megabytes: read them as the shell does, without a byte-wise stdio sync.
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    auto read = read_call_text(line, call_limit);
    if (!read) {
      // The line is refused as the program's bridge refuses a call; its id is read from its head.
      long long id = 0;
      if (std::sscanf(line.c_str(), "{\"id\":%lld", &id) != 1) {
        std::cerr << "not a command line: " << line.substr(0, 200) << '\n';
        return 2;
      }
      LineResponder(out, id).reject(read.error());
      continue;
    }
    json& request = *read;
    auto responder = std::make_shared<LineResponder>(out, request.value("id", json()));
    if (request.contains("pick")) {
      const json& pick = request["pick"];
      platform.queue_pick(pick.is_string() ? std::optional(pick.get<std::string>()) : std::nullopt);
      responder->resolve("null");
      continue;
    }
    auto args = request.contains("args") ? std::move(request["args"]) : json::object();
    InvokeMessage msg{request.value("cmd", ""), std::move(args), nullptr, responder, line.size()};
    const std::string name = msg.command;
    if (!dispatch_command(ctx, std::move(msg))) responder->reject(fmt::format("unknown command: {}", name));
  }
  // As the program does as it ends.
  close_data_file_at_exit(states);
  return 0;
}
