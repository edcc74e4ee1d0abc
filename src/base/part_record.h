// The record of a temporary file being written beside its target (temporary_file.h), kept in the
// program's own folder, so that the next start can remove what a killed process left wherever it
// was writing. A record is a small file that holds the temporary file's path; its writer holds it
// under flock for as long as it lives, so a record that nobody holds is a dead writer's.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/regular_file.h"

// The ending of a record's file name.
inline constexpr std::string_view kPartRecordSuffix = ".part-record";

// Where records are kept from now on (the folder is created when missing). Until this is called
// no record is kept. Called once at start-up.
void keep_part_records_in(const std::filesystem::path& folder);

// The folder that keep_part_records_in set, if any.
std::optional<std::filesystem::path> part_records_folder();

// One record, removed when the object goes. Inert when no folder is set or the record cannot be
// made: the temporary file is written all the same.
class PartRecord {
 public:
  PartRecord();
  PartRecord(PartRecord&& other) noexcept = default;
  PartRecord& operator=(PartRecord&&) = delete;
  ~PartRecord();

  // Records `part` (made absolute) in place of what the record named before. Called before the
  // file is created, so that no moment passes with a file and no record of it.
  void names(const std::filesystem::path& part);

 private:
  std::optional<FileDescriptor> fd_;
  std::filesystem::path path_;
};
