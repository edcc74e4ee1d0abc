/*
 * Closes the data file and, while its books cannot be kept, loops through a confirm box and a save
 * dialog until keep_at succeeds or the person cancels; done gets the outcome once.
 */
#include "shell/books_keeping.h"

#include <utility>

#include "shell/dialogs.h"

namespace {

void ask_for_place(GtkWindow* parent, const BooksKeeping& keeping, const BooksNotKept& why,
                   std::function<void(bool)> done) {
  ask_confirm(parent, why.words, [parent, keeping, place = why.place, done = std::move(done)](bool choose) {
    if (!choose) return done(false);
    show_file_dialog(parent, place, [parent, keeping, done](std::optional<std::string> path) {
      if (!path) return done(false);
      auto kept = keeping.keep_at(*path);
      if (kept) return done(true);
      // A failed keep_at brings its own reason and place into the next round.
      ask_for_place(parent, keeping, kept.error(), done);
    });
  });
}

}  // namespace

void close_keeping_books(GtkWindow* parent, const BooksKeeping& keeping, std::function<void(bool)> done) {
  auto closed = keeping.close();
  if (closed) return done(true);
  ask_for_place(parent, keeping, closed.error(), std::move(done));
}
