/*
 * Reads the process's current and peak resident memory from /proc/self/status, and turns a list of
 * labelled samples into a JSON array of {at, rss_kb} objects.
 */
#include "native_bench/read_rss_kb.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "fast_import/import_env.h"

namespace {

// The kilobytes of the first line of /proc/self/status that begins with the field's name.
std::uint64_t read_status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with(field)) continue;
    std::istringstream rest(line.substr(field.size()));
    std::string word;
    rest >> word;
    // Only the first word after the name is read, the number before its "kB" unit; a word that
    // does not parse gives 0.
    return parse_env_number(word).value_or(0);
  }
  return 0;
}

}  // namespace

std::uint64_t read_rss_kb() { return read_status_kb("VmRSS:"); }

std::uint64_t read_peak_rss_kb() { return read_status_kb("VmHWM:"); }

nlohmann::json rss_samples_to_json(const std::vector<RssSample>& samples) {
  auto out = nlohmann::json::array();
  for (const RssSample& sample : samples) out.push_back({{"at", sample.at}, {"rss_kb", sample.rss_kb}});
  return out;
}
