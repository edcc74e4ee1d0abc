// Telling another program's SQLite database from a data file of ours before anything touches it.
// SQLite turns any file it opens for writing to WAL, and the page's migrations write the schema
// into whatever they are given; a browser's history or a photo catalogue must be recognised by
// reading alone, and refused while it is still byte for byte as it was.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

// The tables of the schema's first version, which no later version drops. A database holding
// them all is a data file of ours; one holding no schema object at all becomes one; any other
// database is another program's.
inline constexpr std::array<std::string_view, 11> kDataFileTables = {
    "accounts", "categories", "payees",   "transactions", "splits", "securities",
    "prices",   "inv_txns",   "lot_picks", "recurring",   "meta"};

// True only when the file is known to be another program's database. It is read without a lock,
// and nothing is made beside it: no lock file, journal, WAL or WAL index. A file that cannot be
// read so (missing, not SQLite, damaged, not a regular file) answers false: the open then says
// what is wrong with it.
bool is_other_programs_database(const std::filesystem::path& path);

// The refusal of such a file.
std::string other_programs_database_text(const std::filesystem::path& path);
