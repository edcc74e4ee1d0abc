// Writing a consistent copy of the open database to a new file with VACUUM INTO: the backups
// and "save a copy" all go through here.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/connection.h"
#include "data_files/copy_into_place.h"

// Copies the database of `conn` to `target`; the caller holds the connection lock. The copy is
// made through copy_into_place, never over an existing file (already_there then). While
// the page has a change in progress the copy is refused (change_in_progress.h). A copy that cannot
// be made is answered in words (copy_trouble.h).
std::expected<CopyOutcome, std::string> vacuum_into(const Connection& conn, const std::filesystem::path& target);
