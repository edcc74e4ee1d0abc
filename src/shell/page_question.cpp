/*
 * Asks a window's page one close question in JavaScript and reports its boolean answer, or nothing
 * when the call fails or the time limit runs out first. The timer and the script call each hold a
 * shared pointer to one Asking, which passes on only the first answer; the timer also cancels the
 * script call, and an answer stops the timer.
 */
#include "shell/page_question.h"

#include <memory>
#include <string>

#include "shell/gobject_ptr.h"

namespace {

// The body of an async function whose argument how is the question word; a page without a closing
// hook answers true.
constexpr const char* kAskPage =
    "const internals = window.__BRAMLOFT_INTERNALS__;"
    "if (!internals?.closing) return true;"
    "return how === 'holds' ? await internals.holdsWork() : await internals.closing(how);";

const char* question_word(CloseQuestion question) {
  switch (question) {
    case CloseQuestion::holds_work: return "holds";
    case CloseQuestion::ask: return "ask";
    case CloseQuestion::enter: return "enter";
  }
  // Reached only for a value outside the enumeration.
  return "enter";
}

// Shared by the page's answer and the timer: whichever comes first answers, the other is ignored.
struct Asking {
  std::function<void(std::optional<bool>)> answered;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  guint timer = 0;
  bool done = false;

  void answer(std::optional<bool> value) {
    if (done) return;
    done = true;
    // Removing the source also runs its destroy notify, releasing the timer's share of the Asking.
    if (timer != 0) g_source_remove(timer);
    timer = 0;
    answered(value);
  }
};

using AskingPtr = std::shared_ptr<Asking>;

}  // namespace

void ask_page(WebKitWebView* view, CloseQuestion question, unsigned limit_ms,
              std::function<void(std::optional<bool>)> answered) {
  auto asking = std::make_shared<Asking>();
  asking->answered = std::move(answered);
  // A zero limit sets no timer: the answer waits for the page alone.
  if (limit_ms > 0)
    asking->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, limit_ms,
        +[](gpointer data) {
          auto& asking = *static_cast<AskingPtr*>(data);
          asking->timer = 0;  // this source ends with this call
          g_cancellable_cancel(asking->cancellable.get());
          asking->answer(std::nullopt);
          return G_SOURCE_REMOVE;
        },
        new AskingPtr(asking), +[](gpointer data) { delete static_cast<AskingPtr*>(data); });
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "how", g_variant_new_string(question_word(question)));
  webkit_web_view_call_async_javascript_function(
      view, kAskPage, -1, g_variant_builder_end(&arguments), nullptr, nullptr, asking->cancellable.get(),
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<AskingPtr> asking(static_cast<AskingPtr*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<bool> answer;
        if (value != nullptr) {
          // Any returned value is read by JavaScript truthiness; an error or the cancel leaves
          // nothing.
          answer = jsc_value_to_boolean(value);
          g_object_unref(value);
        }
        g_clear_error(&error);
        (*asking)->answer(answer);
      },
      new AskingPtr(asking));
}
