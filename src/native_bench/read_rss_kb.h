// Resident memory of the process: now, as the soak samples it, and at its peak, as the QIF
// import's report gives it.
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
// VmHWM of /proc/self/status (the largest resident memory so far) in kilobytes; 0 when it cannot be read.
std::uint64_t read_peak_rss_kb();

nlohmann::json rss_samples_to_json(const std::vector<RssSample>& samples);
