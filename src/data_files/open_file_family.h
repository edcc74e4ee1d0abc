// The files that belong to the open data file and that no file the user names for writing may
// replace or land among: the data file itself, its lock file, the files SQLite keeps beside it
// (-wal, -shm, -journal) and its backups folder with everything in it. An export over the data file
// would leave the session writing to a deleted file; one over the lock would let a second window in.
// Paths are compared as files, not as texts: links, "..", hard links and a second mount of a folder
// all name the file they reach.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

// Refuses, in words, a `target` that is one of the files of `data_file` or would be made at the
// place of one, or that lies in its backups folder. Reads only file metadata. Once the open file is
// no longer at `data_file` (`still_there` false: moved, renamed or deleted) its place is free; the
// files kept beside it are still its own.
std::expected<void, std::string> check_outside_open_file_family(const std::filesystem::path& target,
                                                                const std::filesystem::path& data_file,
                                                                bool still_there = true);
