// An import being written into the data file dies with the process: its transaction is rolled back
// at the next open, and the next start says so, lest the person take it for made. The host's own
// imports are such work while their task runs. The page's import is written over many commands,
// in the page's own transaction: it is such work from its first import_rows in that transaction
// until the transaction ends, and it needs the window, so a logout keeps the window open meanwhile.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "commands/host_state.h"
#include "data_files/start_notices.h"

// What the next start says of an import into the current data file cut short. Takes the path's
// lock: never call it holding the connection's.
std::string import_not_made_text(HostStates& states);

// The unfinished work of one of the host's imports, held while its task writes it.
UnfinishedWork import_being_written(HostStates& states);

// import_rows on `db`, the connection (its lock held): inside the page's transaction, that
// transaction is an import being written from now on, told as `not_made` should the program end first.
void page_import_rows(HostStates& states, sqlite3* db, std::string_view not_made);

// After the page's statements on `db` (its lock held): a transaction that has ended, committed or
// rolled back, ends the page's import being written.
void page_statements_ran(HostStates& states, sqlite3* db);

// Whether the page is writing an import.
bool page_import_under_way(HostStates& states);

// The process ends, its page gone: an import the page was writing is not waited for, and the next
// start says that it was not made.
void page_import_left(HostStates& states);
