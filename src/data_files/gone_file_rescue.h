// The books of a data file deleted, or moved to another disk, while it was open. Such a file lives
// on only in this process's descriptors: once closed, whatever of it was not copied elsewhere is
// nowhere. Before it is closed its books are written back beside the path it was opened by, where
// the person last had them, under a name the person is told of.
#pragma once

#include <filesystem>
#include <optional>

#include "base/connection.h"

// Writes the books of `conn` back at its file's path, or beside it under "NAME (rescued).EXT" (then
// "(rescued 2)" …) when another file is there, once the file has no name left anywhere. Answers
// the path written; nothing when the file still has a name (renamed, moved within its disk: it
// holds every saved change there) or the books could not be written (said on standard error). No
// change may be in progress on `conn`; the caller holds the connection lock.
std::optional<std::filesystem::path> rescue_gone_file(const Connection& conn);
