// Why the books of a data file that had no name left could not be kept as the window closed, and
// the save dialog that asks the person for another place to keep them.
#pragma once

#include <string>

#include "commands/invoke.h"

struct BooksNotKept {
  std::string words;      // why, and the question whether to choose another place
  PickPathRequest place;  // the save dialog
};
