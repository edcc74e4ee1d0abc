// Records of QIF sections this program does not read ("!Type:Cardname", as some exporters write):
// counted per section and told in one warning each, naming the header line that opened the
// section, after the file's other warnings. The page's QIF reader counts and words them alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fast_import/import_warnings.h"

class SkippedRecords {
 public:
  // `records` more of the section (its lower-cased text); the header, as a warning quotes it,
  // counts only for the first.
  void count(const std::string& section, std::string_view header, std::size_t records);
  void warn(ImportWarnings& warnings) const;

 private:
  struct Section {
    std::string header;
    std::size_t records = 0;
  };
  std::vector<Section> sections_;  // in the order first met
  std::unordered_map<std::string, std::size_t> at_;
};
