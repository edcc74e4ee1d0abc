// The application shell: the window system, the windows of the configuration, the embedded
// page on our own scheme, the command transport and the task runtime. The rest of the program
// never sees GTK or WebKit; it reaches the shell through these hooks and the Platform.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/books_not_kept.h"
#include "commands/invoke.h"
#include "config/app_config.h"

// The data file as the main window closes (shell/books_keeping.h).
struct BooksKeeping {
  // Closes the data file; an error leaves it open, saying why its books could not be kept.
  std::function<std::expected<void, BooksNotKept>()> close;
  // Keeps the books at the chosen place and closes the data file; an error leaves it open.
  std::function<std::expected<void, BooksNotKept>(const std::filesystem::path&)> keep_at;
};

struct ShellHooks {
  // Runs once on a thread of its own, after the windows exist and have started loading; it
  // must not touch the window system. Commands that arrive meanwhile wait and are handled, in
  // order, once it has ended. An error ends the event loop; run() returns it.
  std::function<std::expected<void, std::string>(Platform& platform, const std::filesystem::path& app_data_dir)> setup;
  // Takes one permitted program command on the window thread; false when it does not know the name.
  std::function<bool(InvokeMessage)> handle_command;
  // One of our pages starts loading in a window, after set-up; no command of that page has
  // arrived yet.
  std::function<void()> page_loading;
  // The person closes the main window and its page lets it go: the data file is closed, and its
  // books kept where the person says when they cannot be written back (GTK thread).
  BooksKeeping books;
  // What the last run left for this start to say, each shown in a message box over the main window
  // once set-up has ended (GTK thread).
  std::function<std::vector<std::string>()> start_notices;
  // Whether the page is writing an import, which it needs the window for: a logout keeps the
  // window open meanwhile, up to the time the end of the process waits for unfinished work.
  std::function<bool()> page_import_under_way;
};

class Application {
 public:
  // Opens the window system; the error is its text (no display, for instance).
  static std::expected<std::unique_ptr<Application>, std::string> build(ShellContext context, ShellHooks hooks);
  ~Application();

  // Runs the event loop until the window "main" closes (0) or a command asks to exit (its
  // code). The loop's first event creates the windows and runs the set-up hook; its error is
  // the error here.
  std::expected<int, std::string> run();

 private:
  struct State;
  explicit Application(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
