// Clearing what a killed copy left behind (copy_into_place.h): its hidden temporary file and the
// journal SQLite kept beside it, and the backups that earlier versions left half-written. Only names
// of those patterns are touched, and only files that no copy holds any more, so a copy that another
// window is writing goes on.
#pragma once

#include <filesystem>

// Removes the leftovers in `folder`; a folder that cannot be listed, or a file that cannot be
// removed, is passed over.
void remove_leftover_copies(const std::filesystem::path& folder);
