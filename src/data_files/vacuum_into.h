// Writing a consistent copy of the open database to a new file with VACUUM INTO: the backups
// and "save a copy" all go through here.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/connection.h"

enum class CopyOutcome { written, already_there };

// Copies the database of `conn` to `target`; the caller holds the connection lock. The copy is
// written under a temporary name beside the target and moved into place only when complete,
// never over an existing file (already_there then). No partial file is ever left behind. While
// the page has a change in progress the copy is refused (change_in_progress.h).
std::expected<CopyOutcome, std::string> vacuum_into(const Connection& conn, const std::filesystem::path& target);
