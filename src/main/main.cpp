// The process entry: builds the application context on a thread with an 8 MiB stack, creates
// the application on the shell with the set-up hook and the command handler, and runs the
// event loop. A failed start stops the process at once, without unwinding.
#include <malloc.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "base/env.h"
#include "commands/current_data_file.h"
#include "commands/dispatch.h"
#include "commands/import_being_written.h"
#include "commands/page_lifecycle.h"
#include "config/app_config.h"
#include "data_files/start_notices.h"
#include "main/setup_app.h"
#include "native_bench/native_bench.h"
#include "shell/application.h"

namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
// Blocks from this size on are mapped on their own and go back to the system when freed. glibc
// otherwise raises this bound after the first large free, and the megabytes a large import's
// workers free stay in its arenas while the commit grows beside them.
constexpr int kMmapThresholdBytes = 1024 * 1024;
constexpr int kContextFailedStatus = 101;

[[noreturn]] void stop(std::string_view message) {
  std::cerr << message << std::endl;
  std::abort();
}

// A failure while building the context ends the process with status 101.
ShellContext* context_thread_main() {
  try {
    return new ShellContext(build_app_context(page_assets()));
  } catch (const std::exception& e) {
    std::cerr << "building the application context failed: " << e.what() << std::endl;
    std::_Exit(kContextFailedStatus);
  }
}

ShellContext build_context_on_large_stack() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, +[](void*) -> void* { return context_thread_main(); }, nullptr);
  pthread_attr_destroy(&attr);
  if (err != 0) stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
  void* built = nullptr;
  pthread_join(thread, &built);
  std::unique_ptr<ShellContext> context(static_cast<ShellContext*>(built));
  return std::move(*context);
}

}  // namespace

int main() {
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  if (auto mode = env_text("SORVIK_NATIVE_BENCH")) {
    auto ran = run_native_bench(*mode);
    if (!ran) std::cerr << "native bench failed: " << ran.error() << std::endl;
    std::fflush(nullptr);
    std::_Exit(ran ? 0 : 1);
  }
  ShellContext context = build_context_on_large_stack();

  std::unique_ptr<HostStates> states;
  std::optional<HostContext> host;
  auto setup = [&](Platform& platform, const std::filesystem::path& app_data_dir) -> std::expected<void, std::string> {
    auto built = setup_app(app_data_dir);
    if (!built) return std::unexpected(built.error());
    states = std::move(*built);
    host.emplace(HostContext{platform, *states});
    return {};
  };
  auto invoke_handler_thunk = [&](InvokeMessage msg) { return dispatch_command(*host, std::move(msg)); };
  ShellHooks hooks{
      .setup = setup,
      .handle_command = invoke_handler_thunk,
      .page_loading = [&] { page_loaded(*host); },
      .books = {.close = [&] { return close_current_data_file(*states); },
                .keep_at = [&](const std::filesystem::path& path) { return keep_books_at(*states, path); }},
      .start_notices = [&] { return take_start_notices(states->db.app_data_dir); },
      .page_import_under_way = [&] { return page_import_under_way(*states); },
  };

  auto app = Application::build(std::move(context), std::move(hooks));
  if (!app) stop("error while running Bramloft: " + app.error());
  auto code = (*app)->run();
  if (!code) stop("Failed to setup app: " + code.error());
  // The window is closed, or a logout closed it: the data file is closed with it, holding what was
  // saved wherever it now is.
  if (states) close_data_file_at_exit(*states);
  std::fflush(nullptr);
  std::_Exit(*code);
}
