// The backups of a data file as the recovery screen lists them, each with its integrity.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

struct BackupEntry {
  std::string path;
  std::string name;
  std::string date;  // the name less "sorvik-" and its extension: a date, or a stamp and "-before-import"
  std::uint64_t size = 0;
  std::string integrity;  // "ok" or "corrupt"
};

// The files ending ".sqlite3" or ".sorvik" in the backups folder of `data_file`, newest date
// first; an empty list when there is no such folder. Opens each file read-only to check it;
// takes no lock of the host and never creates the folder.
std::expected<std::vector<BackupEntry>, std::string> list_backups(const std::filesystem::path& data_file);
