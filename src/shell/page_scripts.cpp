/*
 * Injects two scripts into the shell's own pages before their own script runs. One defines an
 * internals global through which the page registers its close handler and listens for window
 * events. The other replaces alert and confirm with messages posted over the command channel.
 * add_page_scripts adds both to a user content manager, and add_script limits each one to the top
 * frame and to URIs matching the own-page pattern.
 */
#include "shell/page_scripts.h"

#include <fmt/format.h>

#include <string>

#include "config/permissions.h"
#include "shell/own_page.h"

namespace {

// The global is a non-writable property holding a frozen object, so the page cannot replace it.
// With no close handler registered, holdsWork answers false and closing answers true.
// whenClosing's remover clears only its own handler. dispatch loops over a copy of the set, so a
// handler that removes itself mid-event does not disturb the loop, and a handler's exception is
// logged without stopping the rest.
constexpr const char* kInternalsScript = R"JS((() => {
  const listeners = new Map();
  let closing = null;
  Object.defineProperty(window, "__BRAMLOFT_INTERNALS__", {
    value: Object.freeze({
      // The page's answer before the window closes: whether it holds typed work, and (given "ask"
      // or "enter") whether the window may close now. A page without an answer lets it close.
      whenClosing(handler) {
        closing = handler;
        return () => { if (closing === handler) closing = null; };
      },
      holdsWork() { return closing?.("holds") ?? false; },
      closing(how) { return closing?.(how) ?? true; },
      listen(event, handler) {
        if (!listeners.has(event)) listeners.set(event, new Set());
        listeners.get(event).add(handler);
        return () => listeners.get(event).delete(handler);
      },
      dispatch(event, payload) {
        for (const handler of [...(listeners.get(event) ?? [])]) {
          try { handler(payload); } catch (e) { console.error(e); }
        }
      },
    }),
  });
})();)JS";

// Both answer asynchronously: alert does not wait for the user, confirm gives a promise.
std::string dialog_script() {
  // Doubled braces are fmt escapes for literal script braces. Each message goes out as JSON text
  // with cmd and args.message, undefined becoming an empty string. alert drops the returned
  // promise and ignores its failure, and confirm parses the reply text.
  return fmt::format(R"JS((() => {{
  const channel = window.webkit.messageHandlers.{};
  const post = (cmd, message) =>
    channel.postMessage(JSON.stringify({{ cmd, args: {{ message: message === undefined ? "" : String(message) }} }}));
  window.alert = (message) => {{ post("{}", message).catch(() => {{}}); }};
  window.confirm = (message) => post("{}", message).then(JSON.parse);
}})();)JS",
                     kCommandChannel, kDialogAlert, kDialogConfirm);
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
  // The "*" pattern matches any own page, so neither script runs in a page from elsewhere.
  const std::string allowed = own_page_uri("*");
  const char* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void add_page_scripts(WebKitUserContentManager* manager) {
  add_script(manager, kInternalsScript);
  add_script(manager, dialog_script());
}
