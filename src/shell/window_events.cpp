/*
 * emit serializes the payload on the calling thread, replacing invalid UTF-8 instead of throwing.
 * It then posts a task to the GTK thread that calls the page's dispatcher, passing the name and
 * the JSON text as named arguments, which the script sees as the variables event and payload.
 */
#include "shell/window_events.h"

#include <string>

#include "shell/gtk_dispatch.h"

namespace {

constexpr const char* kDispatchEvent = "window.__BRAMLOFT_INTERNALS__?.dispatch(event, JSON.parse(payload));";

}  // namespace

void WindowEvents::emit(std::string_view event, const nlohmann::json& payload) {
  auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // shared_from_this keeps the object alive until the task runs. The view is checked there because
  // detach may have run in between.
  dispatch([self = shared_from_this(), name = std::string(event), text = std::move(text)] {
    if (self->view_ == nullptr) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(self->view_, kDispatchEvent, -1, g_variant_builder_end(&arguments),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}
