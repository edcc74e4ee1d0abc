// Clearing what a killed copy left behind (copy_into_place.h): its hidden temporary file and the
// journal SQLite kept beside it, and the backups that earlier versions left half-written. Only names
// of those patterns are touched, and only files that no copy holds any more, so a copy that another
// window is writing goes on.
#pragma once

#include <filesystem>

// Removes the leftovers in `folder`; a folder that cannot be listed, or a file that cannot be
// removed, is passed over.
void remove_leftover_copies(const std::filesystem::path& folder);

// Removes what killed writers left wherever they were writing: for each record in `records` (the
// folder of part_record.h) that no living writer holds, the temporary file it names and its
// journal, only while that is still an unheld regular file with a temporary file's name; then the
// record. Records that living writers hold stay.
void remove_recorded_leftovers(const std::filesystem::path& records);
