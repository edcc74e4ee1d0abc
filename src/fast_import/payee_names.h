// The payees of the data file by id, read once per staging, with each payee's key (lower-cased,
// letters and digits only) worked out the first time a duplicate check compares it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

class PayeeNames {
 public:
  static std::expected<PayeeNames, std::string> read(sqlite3* db);

  // The position of the payee with this id, or -1 when there is none.
  std::int32_t position_of(std::int64_t id) const;
  const std::string& name(std::int32_t position) const { return entries_[position].name; }
  const std::string& key(std::int32_t position);
  // The letters its key leaves out (other_script_letters), worked out on first use.
  const std::string& letters(std::int32_t position);

 private:
  struct Entry {
    std::string name;
    std::optional<std::string> key;
    std::optional<std::string> letters;
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::int64_t, std::int32_t> positions_;
};
