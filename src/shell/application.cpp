#include "shell/application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "shell/app_paths.h"
#include "shell/asset_scheme.h"
#include "shell/books_keeping.h"
#include "shell/content_policy.h"
#include "shell/dialogs.h"
#include "shell/gobject_ptr.h"
#include "shell/gtk_dispatch.h"
#include "shell/shell_platform.h"
#include "shell/web_window.h"

namespace {

constexpr const char* kMainWindow = "main";

// Task commands are few at a time (a dialog, an import), but a waiting dialog holds a worker.
unsigned task_workers() { return std::max(4u, std::thread::hardware_concurrency()); }

GObjectPtr<WebKitWebContext> persistent_web_context(const std::string& identifier) {
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", webview_data_dir(identifier).c_str(), "base-cache-directory",
      webview_cache_dir(identifier).c_str(), nullptr));
  return GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
}

}  // namespace

struct Application::State {
  State(ShellContext c, ShellHooks h)
      : context(std::move(c)),
        hooks(std::move(h)),
        assets(context.assets, served_policy(context.config.content_security_policy, context.assets.script_hashes)),
        platform(task_workers()) {}

  void start();
  void logout();
  void set_up_done(std::expected<void, std::string> ready);
  bool take_command(InvokeMessage msg);

  ShellContext context;
  ShellHooks hooks;
  AssetServer assets;
  ShellPlatform platform;
  GObjectPtr<WebKitWebContext> web_context;
  std::vector<std::unique_ptr<WebWindow>> windows;
  GtkWindow* main_window = nullptr;     // GTK thread only; owned by GTK
  CommandHandler commands = [this](InvokeMessage msg) { return take_command(std::move(msg)); };
  bool set_up = false;                  // GTK thread only
  std::vector<InvokeMessage> waiting;   // GTK thread only: commands that came before set-up ended
  std::optional<std::string> setup_error;
  std::jthread setup_thread;
};

// Commands wait for the set-up, which gives them their states; then they run in arrival order.
bool Application::State::take_command(InvokeMessage msg) {
  if (set_up) return hooks.handle_command(std::move(msg));
  waiting.push_back(std::move(msg));
  return true;
}

void Application::State::set_up_done(std::expected<void, std::string> ready) {
  if (!ready) {
    setup_error = ready.error();
    platform.exit_app(1);
    return;
  }
  set_up = true;
  for (const std::string& notice : hooks.start_notices()) show_alert(main_window, notice);
  for (InvokeMessage& msg : std::exchange(waiting, {})) {
    const std::string command = msg.command;
    auto responder = msg.responder;
    if (!hooks.handle_command(std::move(msg))) responder->reject(unknown_command_text(command));
  }
}

void Application::State::start() {
  web_context = persistent_web_context(context.config.identifier);
  assets.register_on(web_context.get());
  for (const WindowConfig& config : context.config.windows) {
    const bool main = config.label == kMainWindow;
    WindowHooks window_hooks{
        // A load that starts before set-up has ended needs nothing: the states are fresh.
        .page_loading = [this] { if (set_up) hooks.page_loading(); },
        .closing = [this, main](GtkWindow* window, std::function<void(bool)> done) {
          if (!main) return done(true);
          close_keeping_books(window, hooks.books, std::move(done));
        },
        .closed = [this, main] {
          if (!main) return;
          main_window = nullptr;
          platform.exit_app(0);
        },
        .writing = [this] { return set_up && hooks.page_import_under_way && hooks.page_import_under_way(); },
    };
    auto& window = windows.emplace_back(
        std::make_unique<WebWindow>(config, context, web_context.get(), commands, std::move(window_hooks)));
    if (main) {
      main_window = window->gtk_window();
      platform.set_dialog_parent(main_window);
    }
    window->load();
  }
  // The set-up opens the data file (its integrity check, the day's backup) while the web
  // process starts and the page loads: a window thread busy with it would hold both up.
  setup_thread = std::jthread([this, folder = app_data_dir(context.config.identifier)] {
    auto ready = hooks.setup(platform, folder);
    dispatch([this, ready = std::move(ready)] { set_up_done(ready); });
  });
}

// A logout, a shutdown or a Ctrl+C ends the program as its window's close does, so that the data
// file is closed and its lock let go; before the windows exist there is nothing to keep.
void Application::State::logout() {
  if (windows.empty()) return platform.exit_app(0);
  for (auto& window : windows) window->close_for_logout();
}

Application::Application(std::unique_ptr<State> state) : state_(std::move(state)) {}

Application::~Application() = default;

std::expected<std::unique_ptr<Application>, std::string> Application::build(ShellContext context, ShellHooks hooks) {
  GError* error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "cannot open the display";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  return std::unique_ptr<Application>(new Application(std::make_unique<State>(std::move(context), std::move(hooks))));
}

std::expected<int, std::string> Application::run() {
  g_idle_add_once(+[](gpointer state) { static_cast<State*>(state)->start(); }, state_.get());
  for (int signal : {SIGTERM, SIGHUP, SIGINT})
    g_unix_signal_add(signal, +[](gpointer state) -> gboolean {
      static_cast<State*>(state)->logout();
      return G_SOURCE_CONTINUE;
    }, state_.get());
  gtk_main();
  if (state_->setup_error) return std::unexpected(*state_->setup_error);
  return state_->platform.exit_code();
}
