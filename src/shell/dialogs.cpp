/*
 * Builds GTK file choosers and message boxes and hands each answer to a callback: the callback is
 * moved to the heap, passed as signal user data, and taken back into a unique_ptr in the response
 * handler, which frees it after the one call. Every dialog here is modal over its parent and ends
 * itself once it has answered.
 */
#include "shell/dialogs.h"

#include <memory>

namespace {

using PathDone = std::function<void(std::optional<std::string>)>;
using ConfirmDone = std::function<void(bool)>;

GtkFileChooserAction chooser_action(const std::string& mode) {
  if (mode == "folder") return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  if (mode == "save") return GTK_FILE_CHOOSER_ACTION_SAVE;
  // Any mode other than "folder" or "save", an empty one included, opens a file.
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

GtkWidget* message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text) {
  // The text goes through "%s" so a percent sign in it is shown, not read as a format.
  GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          type, buttons, "%s", text.c_str());
  // With a parent, the box carries the parent's title.
  if (parent != nullptr) gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(parent));
  return box;
}

}  // namespace

void show_file_dialog(GtkWindow* parent, const PickPathRequest& request, PathDone done) {
  const GtkFileChooserAction action = chooser_action(request.mode);
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), parent, action, nullptr, nullptr);
  // Modal: the window takes no key or click while the dialog is open, so no second one is asked for.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  if (request.folder) gtk_file_chooser_set_current_folder(files, request.folder->c_str());
  if (!request.exts.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.title.c_str());
    // One filter named by the title holds every extension: ["csv", "txt"] gives "*.csv" and
    // "*.txt".
    for (const auto& ext : request.exts) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(files, filter);
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (request.default_name) gtk_file_chooser_set_current_name(files, request.default_name->c_str());
  }
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<PathDone> finish(static_cast<PathDone*>(data));
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       // Null for a choice that is not a local file, which reaches done as
                       // nothing.
                       if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                         path = name;
                         g_free(name);
                       }
                     }
                     // Drops the reference the _new call gave, ending the chooser once it has
                     // answered.
                     g_object_unref(dialog);
                     (*finish)(std::move(path));
                   }),
                   new PathDone(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void show_alert(GtkWindow* parent, const std::string& text) {
  GtkWidget* box = message_box(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
}

void ask_confirm(GtkWindow* parent, const std::string& text, ConfirmDone done) {
  GtkWidget* box = message_box(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<ConfirmDone> finish(static_cast<ConfirmDone*>(data));
                     // The box is gone before done runs; any response other than OK, closing the
                     // box included, gives false.
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     (*finish)(response == GTK_RESPONSE_OK);
                   }),
                   new ConfirmDone(std::move(done)));
  gtk_widget_show(box);
}
