/*
 * Queues a heap copy of fn on the default main context, which runs it once and then deletes it.
 */
#include "shell/gtk_dispatch.h"

#include <glib.h>

void dispatch(std::function<void()> fn) {
  using Fn = std::function<void()>;
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Fn(std::move(fn)), +[](gpointer data) { delete static_cast<Fn*>(data); });
}
