// Window events to a page: each event calls the dispatcher of the page's internals global with
// the event name and payload as arguments. Callable from any thread; an event for a window
// that has gone, or for a page without the global, is dropped.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "commands/invoke.h"

class WindowEvents final : public CallingWindow, public std::enable_shared_from_this<WindowEvents> {
 public:
  explicit WindowEvents(WebKitWebView* view) : view_(view) {}

  void emit(std::string_view event, const nlohmann::json& payload) override;

  // The window is going (GTK thread): later events are dropped.
  void detach() { view_ = nullptr; }

 private:
  WebKitWebView* view_;  // read and cleared on the GTK thread only
};
