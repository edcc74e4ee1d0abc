// Hidden files of our own beside a target: a file is written whole under such a name and only then
// given the target's name, so that nobody ever sees it half-written. The name says whose it is,
// ".{name}.{12 hex digits}.bramloft-part", and is cut so that it, and the "-journal" SQLite may put
// beside it, stay within the system's limit on a file name. While the file is open it is held under
// flock: a leftover of a killed process can be told from a file that is still being written. Each is
// recorded in the program's own folder while it lives (part_record.h).
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string_view>

#include "base/part_record.h"
#include "base/regular_file.h"

inline constexpr std::string_view kJournalSuffix = "-journal";

struct TemporaryFile {
  FileDescriptor fd;  // open for writing; the flock ends when it closes
  std::filesystem::path path;
  PartRecord record;  // goes with the object: by then the file has its target's name or is removed
};

// Creates a new file beside `target` (in the same folder) with `mode` less the umask. It is created
// exclusively, so no file that was there is ever opened. Answers the system's error number.
std::expected<TemporaryFile, int> create_temporary_beside(const std::filesystem::path& target, mode_t mode);

// True for a name that create_temporary_beside makes, alone or with SQLite's "-journal" after it.
bool is_temporary_name(std::string_view name);

// Makes a rename into the folder of `path` last through a crash. A folder that cannot be opened is
// passed over: the rename has happened all the same.
void sync_parent_folder(const std::filesystem::path& path);
