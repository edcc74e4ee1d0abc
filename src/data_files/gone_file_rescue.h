// The books of a data file deleted, or moved to another disk, while it was open. Such a file lives
// on only in this process's descriptors: once closed, whatever of it was not copied elsewhere is
// nowhere. Before it is closed its books are written back beside the path it was opened by, where
// the person last had them, or into another folder where that cannot be, under a name the person
// is told of.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/connection.h"

// Writes the books of `conn` into `folder` under its file's name, or "NAME (rescued).EXT" (then
// "(rescued 2)" …) when another file has that name, once the file has no name left anywhere.
// Answers the path written; nothing when the file still has a name (renamed, moved within its disk:
// it holds every saved change there). The error says in words why they could not be written there.
// No change may be in progress on `conn`; the caller holds the connection lock.
std::expected<std::optional<std::filesystem::path>, std::string> rescue_gone_file(const Connection& conn,
                                                                                  const std::filesystem::path& folder);
