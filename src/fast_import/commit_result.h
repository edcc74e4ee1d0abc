// The records that pass between a host import commit, its engine and the commands that answer
// with its outcome: the options a caller gives, the result it gets back, the batch id that marks
// every row of one import, and the timer that names each finished phase.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fast_import/elapsed_ms.h"

struct CommitResult {
  std::size_t transactions = 0;
  std::size_t counterparts = 0;
  std::size_t skipped = 0;
  std::size_t accounts_created = 0;
  std::string batch;
  std::vector<std::pair<std::string, double>> ms;  // (phase, milliseconds) in the order the phases ran
  double total_ms = 0;
  std::string journal;
  bool rebuilt_indexes = false;
};

// How long the commit's writes may run. Triggers the page planted (or a migration kept in the
// file) fire on the rows it writes, and the commit holds the connection all the while. A million
// transactions went into a file of a million in 4.4 seconds; the limit leaves room for far larger.
inline constexpr std::chrono::minutes kImportCommitLimit{10};

struct CommitOptions {
  std::optional<std::size_t> shard_override;
  std::string batch;
  std::string today;  // "YYYY-MM-DD": balance snapshots are brought up to this date
  bool allow_journal_switch = true;
  std::chrono::milliseconds time_limit = kImportCommitLimit;
};

// "f" and the nanoseconds since 1970 in lower-case base 36; "f" alone for a clock before 1970.
std::string new_batch_id();

// The start of the phase now running; time_phase closes it and starts the next.
struct PhaseTimer {
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

// Appends (name, milliseconds since the timer's instant) to result.ms and restarts the timer.
void time_phase(PhaseTimer& timer, CommitResult& result, std::string_view name);

// The answer of import_commit: the keys in the record's order, non-finite numbers as null.
std::string commit_result_to_json(const CommitResult& result);
// The same object as a JSON value, keys in the record's order.
nlohmann::ordered_json commit_result_to_value(const CommitResult& result);
