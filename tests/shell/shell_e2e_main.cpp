// The shell end to end: a real web view loads the test page from the test asset table and
// calls a tiny command set through the real transport. Two windows load it: "main", which holds
// the grants, and "other", which holds none. Prints one verdict per case and exits non-zero
// when any case fails or the page does not finish in time.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#include "shell/application.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Only ends a run that hangs: sized, as the end-to-end scripts' waits are, for a heavily loaded
// machine, where the page's cases take several times as long as on a quiet one.
constexpr auto kTimeLimit = 300s;

ShellContext test_context() {
  ShellContext context = build_app_context(page_assets());
  WindowConfig other = context.config.windows.front();
  other.label = "other";
  context.config.windows.push_back(other);
  for (const char* command : {"echo", "fail", "unplugged", "task_hold", "task_release", "emit", "verdict", "done"})
    context.permission_authority.allowed[command].push_back(
        CommandGrant{.origin = PageOrigin::local, .window_patterns = {"main"}, .webview_patterns = {}});
  return context;
}

struct TestCommands {
  Platform* platform = nullptr;
  std::thread::id window_thread;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int failures = 0;

  bool handle(InvokeMessage msg) {
    Responder& answer = *msg.responder;
    const std::string& name = msg.command;
    if (name == "echo") {
      answer.resolve(msg.args.dump());
    } else if (name == "fail") {
      answer.reject(msg.args.at("text").get<std::string>());
    } else if (name == "task_hold") {
      platform->spawn([this, msg = std::move(msg)] {
        released.wait();
        msg.responder->resolve(json{{"offWindowThread", std::this_thread::get_id() != window_thread}}.dump());
      });
    } else if (name == "task_release") {
      release.set_value();
      answer.resolve("null");
    } else if (name == "emit") {
      platform->spawn([msg = std::move(msg)] {
        msg.window->emit("test-event", msg.args.at("payload"));
        msg.responder->resolve("null");
      });
    } else if (name == "verdict") {
      const bool ok = msg.args.at("ok").get<bool>();
      failures += ok ? 0 : 1;
      std::cout << (ok ? "PASS " : "FAIL ") << msg.args.at("name").get<std::string>();
      if (!ok) std::cout << ": " << msg.args.at("detail").get<std::string>();
      std::cout << std::endl;
      answer.resolve("null");
    } else if (name == "done") {
      answer.resolve("null");
      platform->exit_app(failures == 0 ? 0 : 1);
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

int main() {
  std::thread([] {
    std::this_thread::sleep_for(kTimeLimit);
    std::cout << "FAIL the test page did not finish in time" << std::endl;
    std::_Exit(1);
  }).detach();

  TestCommands commands;
  ShellHooks hooks{
      .setup = [&](Platform& platform, const std::filesystem::path&) -> std::expected<void, std::string> {
        commands.platform = &platform;
        commands.window_thread = std::this_thread::get_id();
        return {};
      },
      .handle_command = [&](InvokeMessage msg) { return commands.handle(std::move(msg)); },
      .page_loading = [] {},
      // No data file: nothing to keep, nothing to say at the start.
      .books = {.close = [] { return std::expected<void, BooksNotKept>{}; },
                .keep_at = [](const std::filesystem::path&) { return std::expected<void, BooksNotKept>{}; }},
      .start_notices = [] { return std::vector<std::string>{}; },
      .page_import_under_way = [] { return false; },
  };
  auto app = Application::build(test_context(), std::move(hooks));
  if (!app) {
    std::cout << "FAIL the shell did not start: " << app.error() << std::endl;
    return 1;
  }
  auto code = (*app)->run();
  std::fflush(nullptr);
  std::_Exit(code ? *code : 1);
}
