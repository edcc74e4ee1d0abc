// A host without a window for tests: a platform that runs tasks on plain threads and
// records exit requests, and responders that capture the one answer of a call.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/dispatch.h"

class CapturingResponder : public Responder {
 public:
  void resolve(std::string json_text) override { set(true, std::move(json_text)); }
  void reject(std::string text) override { set(false, std::move(text)); }

  // Waits for the answer of a task command.
  void wait() {
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return answered_; });
  }
  bool answered() {
    std::lock_guard lk(m_);
    return answered_;
  }
  bool ok() { return wait(), ok_; }
  std::string text() { return wait(), text_; }
  int answers() {
    std::lock_guard lk(m_);
    return count_;
  }

 private:
  void set(bool ok, std::string text) {
    std::lock_guard lk(m_);
    ok_ = ok;
    text_ = std::move(text);
    answered_ = true;
    ++count_;
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool answered_ = false, ok_ = false;
  int count_ = 0;
  std::string text_;
};

class TestPlatform : public Platform {
 public:
  ~TestPlatform() override {
    for (auto& t : threads_) t.join();
  }
  void spawn(std::function<void()> fn) override { threads_.emplace_back(std::move(fn)); }
  std::optional<std::string> pick_path(const PickPathRequest& request) override {
    last_pick = request;
    if (while_open) std::exchange(while_open, nullptr)();
    return picked;
  }
  void exit_app(int code) override { exit_code = code; }

  std::optional<int> exit_code;
  std::optional<std::string> picked;
  std::optional<PickPathRequest> last_pick;
  // What happens while the next dialog is open, before it is answered.
  std::function<void()> while_open;

 private:
  std::vector<std::jthread> threads_;
};

struct CallOutcome {
  bool handled = false;
  std::shared_ptr<CapturingResponder> responder;
  bool answered() const { return responder->answered(); }
  // The resolved JSON text; fails the test when the call was rejected.
  std::string value() const {
    EXPECT_TRUE(responder->ok()) << responder->text();
    return responder->text();
  }
  // The rejection text; fails the test when the call resolved.
  std::string error() const {
    EXPECT_FALSE(responder->ok()) << responder->text();
    return responder->text();
  }
};

struct TestHost {
  TestPlatform platform;
  HostStates states;
  HostContext ctx{platform, states};

  CallOutcome call(std::string command, nlohmann::json args) {
    CallOutcome out;
    out.responder = std::make_shared<CapturingResponder>();
    InvokeMessage msg{std::move(command), std::move(args), nullptr, out.responder};
    out.handled = dispatch_command(ctx, std::move(msg));
    return out;
  }

  // The user chooses `path` in an open dialog: from then on the page may name it.
  void pick(const std::filesystem::path& path) {
    platform.picked = path.string();
    call("pick_path", {{"mode", "open"}, {"title", "Open"}, {"exts", nlohmann::json::array()}}).value();
  }
};
