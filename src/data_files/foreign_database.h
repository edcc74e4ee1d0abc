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
// cannot be completed (its first transactions are in its WAL, and the temporary folder the WAL is
// read in cannot be used). It is read without a lock, and nothing is made beside it: no lock file,
// journal, WAL or WAL index. A file that cannot be read so (missing, not SQLite, damaged, not a
// regular file) passes: the open then says what is wrong with it.
std::expected<void, std::string> check_not_other_programs_database(const std::filesystem::path& path);

// The same verdict through `db`, the connection just opened on `path` and not yet written through,
// so that the file checked is the file opened even when another was put at the path meanwhile.
// Reading through the connection writes nothing into the file, and a refused file's WAL is not
// checkpointed into it as the connection closes.
std::expected<void, std::string> check_opened_not_other_programs_database(sqlite3* db,
                                                                         const std::filesystem::path& path);
