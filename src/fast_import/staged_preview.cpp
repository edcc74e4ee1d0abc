/*
 * Serves the stage slot's commands under the slot's lock alone. It pages through staged rows with
 * an optional status filter, sets include flags by status or row number, and empties the slot.
 * Preview and inclusion answer kNothingStaged when the slot is empty. Discard then only swaps in
 * another null.
 */
#include "fast_import/staged_preview.h"

#include <algorithm>
#include <utility>

#include "fast_import/drop_stage.h"
#include "fast_import/staged_import.h"

std::expected<std::vector<PreviewRow>, std::string> preview_page(StageSlot& slot, std::uint64_t offset,
                                                                 std::uint64_t limit,
                                                                 const std::optional<std::string>& status) {
  auto staged = slot.staged.lock();
  if (!*staged) return std::unexpected(std::string(kNothingStaged));
  const StagedImport& import = **staged;
  // Capped at kPreviewPageMax; a limit of 0 gives an empty page.
  std::uint64_t wanted = std::min<std::uint64_t>(limit, kPreviewPageMax);
  std::vector<PreviewRow> page;
  std::uint64_t kept = 0;
  // A status no row can have selects nothing.
  std::optional<RowStatus> wanted_status = status ? status_of(*status) : std::nullopt;
  if (status && !wanted_status) return page;
  const StagedRows& rows = import.rows;
  auto text = [&rows](TextRef ref) { return rows.get(ref).transform([](std::string_view v) { return std::string(v); }); };
  for (std::size_t i = 0; i < rows.size() && page.size() < wanted; ++i) {
    const StagedRow& row = rows[i];
    if (wanted_status && row.status != *wanted_status) continue;
    // offset counts only rows that pass the filter. For example, offset 10 with "possible" skips
    // the first ten possible rows. Each row's seq is still its position in the whole list, from 1.
    if (kept++ < offset) continue;
    page.push_back(PreviewRow{i + 1, import.accounts[row.account].name, date_text(row.date), text(row.payee),
                              text(row.memo), row.amount, text(row.category), text(row.transfer), row.split_count,
                              std::string(status_text(row.status)), row.include, text(row.note)});
  }
  return page;
}

std::expected<std::size_t, std::string> set_include(StageSlot& slot, const std::vector<std::int64_t>& seqs,
                                                    const std::optional<std::string>& status, bool include) {
  auto staged = slot.staged.lock();
  if (!*staged) return std::unexpected(std::string(kNothingStaged));
  StagedRows& rows = (*staged)->rows;
  // Status selection runs first, so seqs can then change rows within it. An unknown status text
  // selects no rows here rather than failing.
  if (std::optional<RowStatus> wanted = status ? status_of(*status) : std::nullopt)
    for (StagedRow& row : rows)
      if (row.status == *wanted) row.include = include;
  // Zero, negative and too-large seqs are ignored.
  for (std::int64_t seq : seqs)
    if (seq >= 1 && static_cast<std::uint64_t>(seq) <= rows.size()) rows[static_cast<std::size_t>(seq - 1)].include = include;
  // The count covers every row, not only the ones just changed.
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const StagedRow& r) { return r.include; }));
}

void discard_stage(StageSlot& slot) {
  std::shared_ptr<StagedImport> dropped;
  // The swap leaves the slot null. The lock is released at the end of this statement, before the
  // old import is handed off.
  std::swap(dropped, *slot.staged.lock());
  drop_stage_in_background(std::move(dropped));
}
