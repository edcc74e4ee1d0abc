// One command call from the page as the shell hands it to the host, and the shell
// services that command bodies may use. The shell implements these interfaces over
// the window system; host tests implement them with plain recorders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Answers one pending call of the page, exactly once: either resolve (JSON text) or reject (plain text).
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(std::string json_text) = 0;
  virtual void reject(std::string text) = 0;
};

// The window whose page made the call; events are emitted to that page. Callable from any thread.
class CallingWindow {
 public:
  virtual ~CallingWindow() = default;
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

struct InvokeMessage {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  std::shared_ptr<CallingWindow> window;
  std::shared_ptr<Responder> responder;
  std::size_t text_size = 0;  // bytes of the call's text as it arrived, for the command's size limit
};

struct PickPathRequest {
  std::string mode;  // "open", "save" or "folder"
  std::string title;
  std::vector<std::string> exts;
  std::optional<std::string> default_name;
  // The folder the dialog opens in; none: wherever the dialog chooses.
  std::optional<std::filesystem::path> folder;
};

// Services of the application shell that command bodies reach.
class Platform {
 public:
  virtual ~Platform() = default;
  // Runs fn on the task runtime's worker pool; nobody waits for it.
  virtual void spawn(std::function<void()> fn) = 0;
  // Shows a native file dialog and waits for the user; called from a task thread, never the window thread.
  virtual std::optional<std::string> pick_path(const PickPathRequest& request) = 0;
  // Ends the event loop with this exit code.
  virtual void exit_app(int code) = 0;
};
