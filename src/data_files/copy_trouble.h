// Why a copy of the books could not be made (a backup, "Save a copy as…", a restored backup), in
// words: the system and SQLite would name the hidden temporary file the copy is written to first,
// or say only "database or disk is full".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sqlite3.h>

inline constexpr const char* kNoRoomForCopy = "there is no room on the disk";

// From the system's error number of the write that failed.
std::string copy_trouble(int err);

// From SQLite's last failure on `db` while it wrote the copy at `target`.
std::string copy_trouble(sqlite3* db, const std::filesystem::path& target);

// What the answers below call the copy of the open file ("Save a copy as…") and a restored backup.
inline constexpr const char* kTheCopy = "the copy";
inline constexpr const char* kTheRestoredFile = "the restored file";

// The answer of a switch to a copy that could not be made or opened, for `trouble`; `what` names
// the copy (kTheCopy, kTheRestoredFile).
std::string copy_not_made_text(std::string_view what, const std::string& trouble);
