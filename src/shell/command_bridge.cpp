/*
 * Receives one window's command calls from its page, parses the JSON text, checks the caller
 * against the permission table, and answers each call through a shared ReplyResponder. Dialog
 * calls are answered here from native message boxes; other commands go to the command handler with
 * the window's event channel and the size of the call text. A confirm answers later from its
 * callback, which is why the responder is shared rather than owned by receive.
 */
#include "shell/command_bridge.h"

#include <fmt/format.h>

#include <cstdlib>
#include <expected>
#include <iostream>
#include <memory>
#include <optional>

#include "base/quoted_text.h"
#include "commands/call_text.h"
#include "shell/dialogs.h"
#include "shell/own_page.h"
#include "shell/page_scripts.h"
#include "shell/reply_responder.h"
#include "shell/web_window.h"

namespace {

struct Call {
  std::string command;
  nlohmann::json args;
  // The length in bytes of the call's JSON text, passed on with the command.
  std::size_t text_size;
};

std::expected<Call, std::string> parse_call(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::unexpected(std::string("malformed command call"));
  gchar* text = jsc_value_to_string(message);
  const std::string_view view(text);
  auto body = read_call_text(view);
  // Measured before g_free, since the view points into the text that is freed.
  const std::size_t size = view.size();
  g_free(text);
  if (!body) return std::unexpected(body.error());
  if (!body->contains("cmd") || !(*body)["cmd"].is_string()) return std::unexpected(std::string("malformed command call"));
  // A call without "args" gets an empty object.
  auto args = body->contains("args") ? std::move((*body)["args"]) : nlohmann::json::object();
  return Call{(*body)["cmd"].get<std::string>(), std::move(args), size};
}

std::string message_text(const nlohmann::json& args) {
  auto it = args.is_object() ? args.find("message") : args.end();
  // Args that are not an object, or a missing or non-string message, give an empty text rather
  // than an error.
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string unknown_command_text(std::string_view command) {
  return fmt::format("command `{}` not found", quoted_piece(command));
}

void CommandBridge::attach(WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kCommandChannel, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kCommandChannel;
  g_signal_connect(manager, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     static_cast<CommandBridge*>(self)->receive(message, reply);
                     // TRUE tells WebKit the message is taken; the reply is answered through the
                     // responder, possibly later.
                     return TRUE;
                   }),
                   this);
}

void CommandBridge::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto responder = std::make_shared<ReplyResponder>(reply, jsc_value_get_context(message));
  auto call = parse_call(message);
  if (!call) return responder->reject(call.error());

  // The message names no frame: the window's page address stands for the sender, which holds
  // because no frame of the window can navigate away from our pages.
  const bool own = is_own_page(webkit_web_view_get_uri(window_.view()));
  // The window's label serves as both of the caller's first two parts.
  const Caller caller{window_.label(), window_.label(), own ? PageOrigin::local : PageOrigin::remote};
  if (!is_permitted(authority_, call->command, caller))
    return responder->reject(fmt::format("command `{}` is not allowed here", quoted_piece(call->command)));

  if (call->command == kDialogAlert) {
    show_alert(window_.gtk_window(), message_text(call->args));
    // The JSON text null, sent as soon as the box is shown rather than when it is closed.
    return responder->resolve("null");
  }
  if (call->command == kDialogConfirm) {
    return ask_confirm(window_.gtk_window(), message_text(call->args),
                       [responder](bool ok) { responder->resolve(ok ? "true" : "false"); });
  }
  // Copied before the call moves the name away, for the unknown-command text and the failure log.
  const std::string command = call->command;
  try {
    if (!handle_command_(InvokeMessage{std::move(call->command), std::move(call->args), window_.events(), responder, call->text_size}))
      responder->reject(unknown_command_text(command));
  } catch (const std::exception& e) {
    // A command body broke an expectation: stop here rather than unwind through the engine.
    std::cerr << "command " << command << " failed: " << e.what() << std::endl;
    std::abort();
  }
}
