// Telling another program's SQLite database from a data file of ours before anything touches it.
// SQLite turns any file it opens for writing to WAL, and the page's migrations write the schema
// into whatever they are given; a browser's history or a photo catalogue must be recognised by
// reading alone, and refused while it is still byte for byte as it was.
#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <sqlite3.h>

// The tables of the schema's first version, which no later version drops. A database holding
// them all is a data file of ours; one holding no schema object at all becomes one; any other
// database is another program's.
inline constexpr std::array<std::string_view, 11> kDataFileTables = {
    "accounts", "categories", "payees",   "transactions", "splits", "securities",
    "prices",   "inv_txns",   "lot_picks", "recurring",   "meta"};

// Refuses, in words, a file at `path` that is another program's database, and one whose check
// cannot be completed: the file cannot be read, or its first transactions are in its WAL and the
// temporary folder the WAL is read in cannot be used. The file the path leads to is read (links
// followed), with the WAL beside that file; without a lock, so that a program holding it neither
// stops the read nor passes it off as checked; and nothing is made or changed beside it: no lock
// file, journal, WAL or WAL index. A file that SQLite cannot take for a database (not SQLite,
// damaged) or that is not a regular file passes: the open then says what is wrong with it.
std::expected<void, std::string> check_not_other_programs_database(const std::filesystem::path& path);

// The same verdict on the file that `db`, the connection just opened on `path`, has open, so that
// the file checked is the file opened even when another was put at the path meanwhile. `db` must
// not have read the file yet: the file is read through a connection of its own that borrows the
// open file, so `db` reads nothing before the verdict, and a refused file's WAL and WAL index stay
// untouched.
std::expected<void, std::string> check_opened_not_other_programs_database(sqlite3* db,
                                                                         const std::filesystem::path& path);
