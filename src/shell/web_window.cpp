#include "shell/web_window.h"

#include "commands/current_data_file.h"
#include "shell/gobject_ptr.h"
#include "shell/own_page.h"
#include "shell/page_scripts.h"

namespace {

GList* icon_list(const EmbeddedFiles& icons) {
  GList* list = nullptr;
  for (const EmbeddedFile& icon : icons.files) {
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    auto* bytes = reinterpret_cast<const guchar*>(icon.data.data());
    if (gdk_pixbuf_loader_write(loader.get(), bytes, icon.data.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
        list = g_list_append(list, g_object_ref(pixbuf));
    }
  }
  return list;
}

// Lets a frame load only our own pages; refuses every new window.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (is_own_page(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// How long a page may take to say whether it holds typed work, and to enter it at a logout, before
// the window closes without it: a hung page must never keep the window open.
constexpr unsigned kHoldsWorkAnswerMs = 2000;
constexpr unsigned kLogoutEntryMs = 5000;
// How often a logout looks whether the page's writing has ended.
constexpr unsigned kWritingLookMs = 50;

}  // namespace

WebWindow::WebWindow(const WindowConfig& config, const ShellContext& context, WebKitWebContext* web_context,
                     const CommandHandler& handle_command, WindowHooks hooks)
    : label_(config.label), page_(config.page), hooks_(std::move(hooks)) {
  auto manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  add_page_scripts(manager.get());
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", manager.get(), nullptr));
  webkit_settings_set_user_agent_with_application_details(webkit_web_view_get_settings(view_),
                                                          context.config.product_name.c_str(), context.config.version.c_str());
  events_ = std::make_shared<WindowEvents>(view_);
  bridge_ = std::make_unique<CommandBridge>(*this, context.permission_authority, handle_command);
  bridge_->attach(manager.get());

  g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_STARTED && is_own_page(webkit_web_view_get_uri(view)))
                       static_cast<WebWindow*>(self)->hooks_.page_loading();
                   }),
                   this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  GList* icons = icon_list(context.window_icons);
  gtk_window_set_icon_list(window_, icons);
  g_list_free_full(icons, g_object_unref);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     return static_cast<WebWindow*>(self)->close_asked() ? TRUE : FALSE;
                   }),
                   this);
  g_signal_connect(window_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<WebWindow*>(self)->closed(); }), this);
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void WebWindow::load() { webkit_web_view_load_uri(view_, own_page_uri(page_).c_str()); }

bool WebWindow::close_asked() {
  if (may_close_) return false;
  if (asking_) return true;  // the question is on the page already
  asking_ = true;
  ask_page(view_, CloseQuestion::holds_work, kHoldsWorkAnswerMs, [this](std::optional<bool> holds) {
    if (window_ == nullptr) return;
    if (!holds.value_or(false)) return leave();
    ask_page(view_, CloseQuestion::ask, 0, [this](std::optional<bool> may_close) {
      if (window_ != nullptr && may_close.value_or(true)) return leave();
      asking_ = false;
    });
  });
  return true;
}

// The window goes once what its page leaves behind is kept; a person who will not say where keeps
// it open.
void WebWindow::leave() {
  hooks_.closing(window_, [this](bool kept) {
    asking_ = false;
    if (kept) close_now();
  });
}

void WebWindow::close_for_logout() {
  if (window_ == nullptr) return;
  if (logging_out_) return close_now();  // a second signal ends it at once
  logging_out_ = true;
  written_by_ = std::chrono::steady_clock::now() + kUnfinishedWorkAtExit;
  ask_page(view_, CloseQuestion::enter, kLogoutEntryMs, [this](std::optional<bool>) { close_once_written(); });
}

// The page's writing needs the window: it closes once that has ended, or at the time the end of the
// process waits for unfinished work.
void WebWindow::close_once_written() {
  if (window_ == nullptr) return;
  if (!hooks_.writing || !hooks_.writing() || std::chrono::steady_clock::now() >= written_by_) return close_now();
  g_timeout_add(kWritingLookMs, +[](gpointer self) {
    static_cast<WebWindow*>(self)->close_once_written();
    return G_SOURCE_REMOVE;
  }, this);
}

void WebWindow::close_now() {
  if (window_ == nullptr) return;
  may_close_ = true;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void WebWindow::closed() {
  events_->detach();
  view_ = nullptr;
  window_ = nullptr;
  hooks_.closed();
}
