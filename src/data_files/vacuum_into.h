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
// the page has a transaction open the copy is refused with a clear text: VACUUM cannot run
// inside a transaction, and the window thread cannot wait for the page to finish it.
std::expected<CopyOutcome, std::string> vacuum_into(const Connection& conn, const std::filesystem::path& target);
