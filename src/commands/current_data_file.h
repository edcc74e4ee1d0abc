// The current data file for the commands: making a newly opened one current, after a switch or a
// restore, closing it when the window closes or the process ends, and keeping the files of the
// current one out of reach of the commands that write a file the user chose.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include "commands/books_not_kept.h"
#include "commands/host_state.h"
#include "data_files/close_data_file.h"
#include "data_files/open_data_file.h"

// How long the end of the process waits for an import being written: about what a logout leaves a
// program before it is killed. One that takes longer is rolled back at the next open, and the next
// start says it was not made.
inline constexpr std::chrono::seconds kUnfinishedWorkAtExit{10};

// Swaps the connection, path and lock file one lock at a time, empties the stage slot, ends the
// page's import under way in the old file, forgets the start-up open failure and puts the path
// first in the recent list. The books of an old file that has no name left are written back beside
// its path, else into the program's own folder, put second in the list and named to the next start,
// unless `gone` says the new file is their copy. Window thread only.
void make_current(HostStates& states, const std::filesystem::path& path, OpenedDb opened,
                  GoneBooks gone = GoneBooks::rescue);

// "Save a copy as" at the place of the open file once it was moved, renamed or deleted
// (in_place_of_gone_file, data_files/switch_data_file.h). The copy would share the lock file and the
// names of the -wal and -shm that the open connection still holds, so the connection is closed once
// the copy is written, before the copy is opened. Should the copy then fail to open, the books are
// in it and the answer says where; the page is left on an empty database until it opens a file.
std::expected<void, std::string> save_copy_in_place_of_gone_file(HostStates& states, const std::filesystem::path& path,
                                                                 ConnectionGuard install_guard);

// When the person closes the window (window thread): closes the current data file
// (data_files/close_data_file.h) once the day's copies under way are done. Books rescued from a
// file with no name left go first in the recent list, so the next start opens them, and the next
// start says where they are. Where they cannot be written back beside the file's path, the file
// stays open and the answer asks the person for another place (keep_books_at). An import still
// running keeps its connection: the end of the process closes the file.
std::expected<void, BooksNotKept> close_current_data_file(HostStates& states);

// Writes the books of the current data file, which has no name left, at `path`, the place the
// person chose, then closes it and puts `path` first in the recent list. Where they cannot be
// written there, the file stays open and the answer asks for another place.
std::expected<void, BooksNotKept> keep_books_at(HostStates& states, const std::filesystem::path& path);

// When the process ends, the window gone (a logout, or after close_current_data_file): waits for an
// import the host is writing up to kUnfinishedWorkAtExit (one the page was writing ended with the
// window, and the next start says it was not made), then closes the current data file as
// make_current closes the old one. An import that has not ended keeps its connection: the file is
// left to SQLite's recovery, as at a kill.
void close_data_file_at_exit(HostStates& states);

// Refuses, in words, a file to be written that is the open data file, one kept beside it or one in
// its backups folder (data_files/open_file_family.h). The open file is the one the connection
// holds: after a failed start, the scratch file.
std::expected<void, std::string> check_outside_current_file(HostStates& states, const std::filesystem::path& target);
