/*
 * Answers one page call through a shared Pending that holds references to the reply and to its
 * script context. resolve or reject moves the Pending into a task that answers on the GTK thread.
 * The destructor hands any unanswered Pending to that thread, so the reply's last release always
 * happens there.
 */
#include "shell/reply_responder.h"

#include <utility>

#include "shell/gobject_ptr.h"
#include "shell/gtk_dispatch.h"

struct ReplyResponder::Pending {
  Pending(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(GObjectPtr<JSCContext>::ref(c)) {}
  ~Pending() { webkit_script_message_reply_unref(reply); }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  WebKitScriptMessageReply* reply;
  GObjectPtr<JSCContext> context;
};

ReplyResponder::ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context)
    : pending_(std::make_shared<Pending>(reply, context)) {}

// The last reference may go on a task thread: release the reply on the GTK thread.
ReplyResponder::~ReplyResponder() {
  // The empty task only carries the Pending, which is destroyed, and the reply unreffed, when that
  // task is done.
  if (pending_) dispatch([pending = std::move(pending_)] {});
}

void ReplyResponder::resolve(std::string json_text) {
  // exchange leaves pending_ empty, so the destructor has nothing left to dispatch.
  dispatch([pending = std::exchange(pending_, nullptr), text = std::move(json_text)] {
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(pending->context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending->reply, value.get());
  });
}

void ReplyResponder::reject(std::string text) {
  dispatch([pending = std::exchange(pending_, nullptr), text = std::move(text)] {
    webkit_script_message_reply_return_error_message(pending->reply, text.c_str());
  });
}
