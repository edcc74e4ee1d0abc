// The integrity verdict on a file that is not open: a read-only SQLite connection of its own,
// closed again at once.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

// The first row of "PRAGMA quick_check" on the file (nothing when it gives none); SQLite's
// message when the file cannot be opened read-only or the check cannot run.
std::expected<std::optional<std::string>, std::string> readonly_quick_check(const std::filesystem::path& file);
