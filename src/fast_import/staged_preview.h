// Reading and changing the staged import in the stage slot: pages of preview rows, inclusion
// flags, and discarding. These take only the slot's lock, never the connection's, so they are
// answered while an import task holds the connection.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "fast_import/stage_slot.h"

// The most rows one preview page holds, whatever the caller asks.
inline constexpr std::size_t kPreviewPageMax = 5000;

struct PreviewRow {
  std::size_t seq;  // position in the whole staged list, from 1
  std::string account;
  std::string date;
  std::optional<std::string> payee;
  std::optional<std::string> memo;
  std::int64_t amount;
  std::optional<std::string> category;
  std::optional<std::string> transfer;
  std::size_t split_count;
  std::string status;
  bool include;
  std::optional<std::string> note;
};

// Rows of the given status (all when absent), after skipping `offset` of them.
std::expected<std::vector<PreviewRow>, std::string> preview_page(StageSlot& slot, std::uint64_t offset,
                                                                 std::uint64_t limit,
                                                                 const std::optional<std::string>& status);
// Sets the flag of every row with `status`, then of rows `seqs` (from 1; others ignored); gives the included count.
std::expected<std::size_t, std::string> set_include(StageSlot& slot, const std::vector<std::int64_t>& seqs,
                                                    const std::optional<std::string>& status, bool include);
// Empties the slot; the staged rows are freed on a background thread.
void discard_stage(StageSlot& slot);
