// The readable copy of a Quicken for Mac store that the page attaches: written with VACUUM INTO
// from a read-only connection, so that the store itself is never written and the copy is
// consistent even while Quicken has the store open. Every copy lives in a private folder of its
// own under the temporary folder (mode 0700, a fresh name each time) as a file made for it alone
// (mode 0600): no other user can read the books in it, and no file that was already there is ever
// replaced or deleted. While a copy is in use its folder is held under flock, so that a start of the
// program can tell what a killed one left behind from a copy that another window is reading.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "base/regular_file.h"

struct HeldSnapshot {
  std::filesystem::path file;
  FileDescriptor folder;  // the copy's private folder, held under flock while this lives
};

// Copies the store at `path` (the file itself, or the entry "data" of a folder such as a .quicken
// package) into a new private folder under `temp_folder`; answers the copy's path. Every text of
// the copy longer than `value_limit` / 4 characters, and every blob longer than that many bytes,
// is cut to that length, so that a query whose values may take `value_limit` bytes reads it. Failures:
// "No Quicken data file at {}" naming the store's file when there is no regular file there,
// "encrypted: file is not a readable SQLite database" when SQLite cannot read it as a database,
// "damaged: ..." when it is one whose pages are cut short or broken, SQLite's or the system's
// message otherwise, never naming the copy's path. A failure leaves nothing behind.
std::expected<HeldSnapshot, std::string> snapshot_quicken_store(const std::filesystem::path& path,
                                                                   const std::filesystem::path& temp_folder,
                                                                   std::size_t value_limit);

// Deletes a copy made by snapshot_quicken_store and its private folder, ignoring failures.
void delete_quicken_snapshot(const std::filesystem::path& snapshot);

// Deletes the copies under `temp_folder` that no living process holds: what processes killed while
// a copy was in use left there. Only this user's folders of the copies' name are touched.
void remove_leftover_snapshots(const std::filesystem::path& temp_folder);
