// The shell's services to command bodies: the task runtime, the native file dialog and the
// end of the event loop.
#pragma once

#include <gtk/gtk.h>

#include "commands/invoke.h"
#include "shell/task_pool.h"

class ShellPlatform final : public Platform {
 public:
  explicit ShellPlatform(unsigned workers) : tasks_(workers) {}

  void spawn(std::function<void()> fn) override { tasks_.spawn(std::move(fn)); }
  // Runs the dialog on the GTK thread while the calling task thread waits for it.
  std::optional<std::string> pick_path(const PickPathRequest& request) override;
  void exit_app(int code) override;

  // The window the file dialogs belong to (GTK thread).
  void set_dialog_parent(GtkWindow* window) { dialog_parent_ = window; }
  // The code the loop ended with: the first exit asked for.
  int exit_code() const { return exit_code_; }

 private:
  TaskPool tasks_;
  GtkWindow* dialog_parent_ = nullptr;  // GTK thread only
  bool quitting_ = false;               // GTK thread only
  int exit_code_ = 0;
};
