// Before the main window closes, its page done with: the data file is closed and its books kept.
// Where the books of a file that had no name left cannot be written back beside it, the person is
// asked for another place, in a message box that says why and then the save dialog, until they are
// kept there; a cancel keeps the window open, with the books in it.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/application.h"

// Closes the data file through `keeping` (GTK thread), asking as above over `parent`; `done` gets
// true once the file is closed, false when the person cancelled.
void close_keeping_books(GtkWindow* parent, const BooksKeeping& keeping, std::function<void(bool)> done);
