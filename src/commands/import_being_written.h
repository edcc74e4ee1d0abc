// An import being written into the data file dies with the process: its transaction is rolled back
// at the next open, and the next start says so, lest the person take it for made. The host's own
// imports are such work while their task runs. An import the person pressed Import for is such work
// from the backup made before it, the first the host hears of it: the page's import is then written
// over many commands, in the page's own transaction, and ends with that transaction; a staged
// import is taken over by the host's commit, or ends when it is discarded. The page's import needs
// the window, so a logout keeps the window open meanwhile.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "commands/host_state.h"
#include "data_files/start_notices.h"

// What the next start says of an import into the current data file cut short. Takes the path's
// lock: never call it holding the connection's.
std::string import_not_made_text(HostStates& states);

// The unfinished work of one of the host's imports, held while its task writes it. It takes over
// an import pressed and not yet in the page's transaction, which is the import it writes: a cut is
// told once, and nothing of the press is left to hold a logout once the commit has ended.
class HostImportWriting {
 public:
  explicit HostImportWriting(HostStates& states);

 private:
  UnfinishedWork work_;
};

// The backup before an import is made: the import pressed is being written from now on, told as
// `not_made` should the program end first, until the page's next transaction ends.
void import_pressed(HostStates& states, std::string_view not_made);

// import_rows on `db`, the connection (its lock held): inside the page's transaction, that
// transaction is an import being written from now on, told as `not_made` should the program end first.
void page_import_rows(HostStates& states, sqlite3* db, std::string_view not_made);

// After the page's statements on `db` (its lock held): a transaction that has ended, committed or
// rolled back, ends the page's import being written, and so does a statement outside any.
void page_statements_ran(HostStates& states, sqlite3* db);

// An import pressed and not yet in the page's transaction is over as far as the page goes: its
// staged rows were discarded, or the host's commit took it over.
void pressed_import_dropped(HostStates& states);

// The connection it was being written on is closed: nothing more of it can be written.
void page_import_closed(HostStates& states);

// Whether the page is writing an import.
bool page_import_under_way(HostStates& states);

// The process ends, its page gone: an import the page was writing is not waited for, and the next
// start says that it was not made.
void page_import_left(HostStates& states);
