/*
 * Turns a CommitResult into the ordered JSON answer, makes the base-36 batch id that marks an
 * import's rows, and closes each timed phase into the result's phase list.
 */
#include "fast_import/commit_result.h"

#include <algorithm>

#include "fast_import/finite_json.h"

namespace {

constexpr std::string_view kBase36 = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

nlohmann::ordered_json commit_result_to_value(const CommitResult& r) {
  auto phases = nlohmann::ordered_json::array();
  // Each phase becomes a two-element [name, ms] array, so the list keeps the order the phases ran
  // in, and a non-finite time becomes null.
  for (const auto& [name, ms] : r.ms) phases.push_back(nlohmann::ordered_json::array({name, finite_or_null(ms)}));
  return nlohmann::ordered_json{{"transactions", r.transactions},
                                {"counterparts", r.counterparts},
                                {"skipped", r.skipped},
                                {"accounts_created", r.accounts_created},
                                {"batch", r.batch},
                                {"ms", std::move(phases)},
                                {"total_ms", finite_or_null(r.total_ms)},
                                {"journal", r.journal},
                                {"rebuilt_indexes", r.rebuilt_indexes}};
}

std::string new_batch_id() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  std::string digits;
  // Digits come out least significant first and are reversed afterwards; e.g. 1000 ns is 27·36 +
  // 28, pushed as 's' then 'r' and returned as "frs".
  for (auto n = static_cast<unsigned long long>(std::max<decltype(nanos)>(nanos, 0)); n > 0; n /= 36)
    digits.push_back(kBase36[n % 36]);
  std::reverse(digits.begin(), digits.end());
  return "f" + digits;
}

void time_phase(PhaseTimer& timer, CommitResult& result, std::string_view name) {
  auto now = std::chrono::steady_clock::now();
  result.ms.emplace_back(std::string(name), ms_between(timer.at, now));
  // The next phase starts at the same instant this one ends, so no time falls between two phases.
  timer.at = now;
}

std::string commit_result_to_json(const CommitResult& result) { return commit_result_to_value(result).dump(); }
