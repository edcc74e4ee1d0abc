/*
 * Keeps at most one page import being written, in the locked optional states.page_import.
 * import_pressed or page_import_rows create it, page_import_rows marks it as inside the page's
 * transaction, and the other calls reset it or give its work up.
 */
#include "commands/import_being_written.h"

#include <fmt/format.h>

#include "data_files/path_text.h"

std::string import_not_made_text(HostStates& states) {
  return fmt::format("Bramloft ended while an import was being written into {}, so the import was not made: the file "
                     "holds none of it. Import the file again.",
                     path_text(*states.db.current_path.lock()));
}

// work_ is built before the pressed import is dropped. A press already marked in_transaction is
// left to end with the page's transaction.
HostImportWriting::HostImportWriting(HostStates& states) : work_(states.db.app_data_dir, import_not_made_text(states)) {
  pressed_import_dropped(states);
}

void import_pressed(HostStates& states, std::string_view not_made) {
  auto writing = states.page_import.lock();
  // An existing record is kept, with its text and its in_transaction flag, so a second press never
  // starts a second one.
  if (!*writing) writing->emplace(states.db.app_data_dir, not_made);
}

void page_import_rows(HostStates& states, sqlite3* db, std::string_view not_made) {
  // With autocommit on, import_rows runs in a transaction of its own, so nothing is recorded for
  // the page.
  if (sqlite3_get_autocommit(db) != 0) return;
  auto writing = states.page_import.lock();
  if (!*writing) writing->emplace(states.db.app_data_dir, not_made);
  (*writing)->in_transaction = true;
}

void page_statements_ran(HostStates& states, sqlite3* db) {
  // A null connection is treated as a closed one.
  if (db == nullptr || sqlite3_get_autocommit(db) != 0) page_import_closed(states);
}

void pressed_import_dropped(HostStates& states) {
  if (auto writing = states.page_import.lock(); *writing && !(*writing)->in_transaction) writing->reset();
}

void page_import_closed(HostStates& states) { states.page_import.lock()->reset(); }

bool page_import_under_way(HostStates& states) { return states.page_import.lock()->has_value(); }

void page_import_left(HostStates& states) {
  if (auto writing = states.page_import.lock(); *writing) (*writing)->work.give_up();
}
