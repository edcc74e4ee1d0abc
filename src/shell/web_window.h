// One top-level window with its web view, built from a window description of the
// configuration. Its page may only be one of the application's own pages: every navigation
// elsewhere, in the top frame or a subframe, and every new window is refused.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "config/app_config.h"
#include "shell/command_bridge.h"
#include "shell/page_question.h"
#include "shell/window_events.h"

struct WindowHooks {
  std::function<void()> page_loading;  // one of our pages starts loading in the window
  // The page lets the window close: `done(true)` closes it, once what must be kept is kept;
  // done(false) keeps it open.
  std::function<void(GtkWindow* window, std::function<void(bool)> done)> closing;
  std::function<void()> closed;
  // The page is writing something that ends with the window (an import): a logout waits for it.
  std::function<bool()> writing;
};

class WebWindow {
 public:
  // Creates and shows the window (GTK thread); the page is loaded by load().
  WebWindow(const WindowConfig& config, const ShellContext& context, WebKitWebContext* web_context,
            const CommandHandler& handle_command, WindowHooks hooks);
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  void load();

  // A logout (a signal that ends the program): the page enters what typed work it can, without
  // asking, and ends what it is writing, then the window closes; a page that gives no answer in
  // time, or writes longer than the end of the program waits, does not hold it.
  void close_for_logout();

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtk_window() const { return window_; }
  const std::shared_ptr<WindowEvents>& events() const { return events_; }

 private:
  void closed();
  // The window's close button: a page holding typed work asks the person first (GTK thread).
  bool close_asked();
  void leave();
  void close_now();
  void close_once_written();

  std::string label_;
  std::string page_;
  WindowHooks hooks_;
  GtkWindow* window_ = nullptr;   // owned by GTK until closed
  WebKitWebView* view_ = nullptr;  // owned by the window
  std::shared_ptr<WindowEvents> events_;
  std::unique_ptr<CommandBridge> bridge_;
  bool asking_ = false;      // the page is being asked whether the window may close, or its books kept
  bool may_close_ = false;   // the page agreed, or gave no answer: the next close goes through
  bool logging_out_ = false;
  std::chrono::steady_clock::time_point written_by_;  // a logout closes the window by then at the latest
};
