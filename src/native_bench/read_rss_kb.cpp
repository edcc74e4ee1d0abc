#include "native_bench/read_rss_kb.h"

#include <fstream>
#include <sstream>

#include "fast_import/import_env.h"

std::uint64_t read_rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("VmRSS:")) continue;
    std::istringstream rest(line.substr(6));
    std::string word;
    rest >> word;
    return parse_env_number(word).value_or(0);
  }
  return 0;
}

nlohmann::json rss_samples_to_json(const std::vector<RssSample>& samples) {
  auto out = nlohmann::json::array();
  for (const RssSample& sample : samples) out.push_back({{"at", sample.at}, {"rss_kb", sample.rss_kb}});
  return out;
}
