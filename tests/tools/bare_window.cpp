// The start-up yardstick: the least a window of ours does before it shows a page (GTK, one
// WebKitGTK view, one static page served from our own scheme) and nothing of the program: no
// data file, no commands. Prints the wall-clock time, in milliseconds since the epoch, of the
// first frame painted with the page's content, then quits. Measured in the same run as the
// program's start up to its register's rows.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "shell/asset_scheme.h"
#include "shell/own_page.h"

int main() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("bare_window: cannot open the display\n", stderr);
    return 1;
  }
  AssetServer assets(page_assets(), "default-src 'self'");
  WebKitWebContext* context = webkit_web_context_new();
  assets.register_on(context);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(manager, "painted");
  g_signal_connect(manager, "script-message-received::painted",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     std::printf("%.3f\n", jsc_value_to_double(webkit_javascript_result_get_js_value(result)));
                     std::fflush(stdout);
                     gtk_main_quit();
                   }),
                   nullptr);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), own_page_uri("index.html").c_str());
  gtk_main();
  return 0;
}
