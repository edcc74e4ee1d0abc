// Asking the page in a window whether the window may close: the page answers through its internals
// global, and a page that does not answer in time (hung, loading, or without the global) is taken
// as having nothing to keep, so that it never holds the window open.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

enum class CloseQuestion {
  holds_work,  // does it hold typed work? (answers at once)
  ask,         // ask the person; may the window close? (answers when they have chosen)
  enter,       // a logout: enter what can be entered, without asking; may the window close?
};

// Calls the page's answer to `question` on `view` (GTK thread) and hands `answered` its boolean,
// or nullopt when none came within `limit_ms` (0: no limit) or the call failed.
void ask_page(WebKitWebView* view, CloseQuestion question, unsigned limit_ms,
              std::function<void(std::optional<bool>)> answered);
