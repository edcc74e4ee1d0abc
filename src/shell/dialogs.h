// The native dialogs: the file chooser behind pick_path and the message boxes behind the
// page's alert and confirm. All run on the GTK thread and answer through a callback.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "commands/invoke.h"

// Shows an open, save or folder chooser by request.mode ("folder", "save", anything else: open);
// done gets the chosen path, or nothing when cancelled or not a local path.
void show_file_dialog(GtkWindow* parent, const PickPathRequest& request,
                      std::function<void(std::optional<std::string>)> done);

// A message box with the text and an OK button; returns at once.
void show_alert(GtkWindow* parent, const std::string& text);

// A message box with the text, OK and Cancel; done gets true for OK.
void ask_confirm(GtkWindow* parent, const std::string& text, std::function<void(bool)> done);
