// Resident memory of the process, as the soak samples it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct RssSample {
  std::string at;  // "start", "i{n}" or "end"
  std::uint64_t rss_kb = 0;
};

// VmRSS of /proc/self/status in kilobytes; 0 when it cannot be read.
std::uint64_t read_rss_kb();

nlohmann::json rss_samples_to_json(const std::vector<RssSample>& samples);
