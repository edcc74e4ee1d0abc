// The host's QIF parser: one sequential pass over a piece of text, the merge of the pieces'
// results, and parse_qif, which cuts large texts at record boundaries and parses the pieces
// on parallel threads so that the result equals a single pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast_import/qif_fields.h"
#include "fast_import/staged_row.h"

// What a piece saw besides its rows, in order; the merge replays these events. Each event's
// `index` points into the piece's list of its kind; a row event stands for `count` rows in a row.
struct QifEvent {
  enum class Kind : std::uint8_t { type_header, account, rows, category, warning, unsupported };
  Kind kind;
  std::uint32_t index = 0;
  std::uint32_t count = 1;

  bool operator==(const QifEvent&) const = default;
};

struct QifChunkResult {
  std::vector<StagedRow> rows;
  std::vector<QifEvent> events;
  std::vector<std::string> type_headers;  // section texts
  std::vector<QifAccountEntry> accounts;  // name and type of each account-list record
  std::vector<QifCategoryEntry> categories;
  std::vector<std::string> warnings;
};

// Texts of at least this many bytes are parsed in pieces on a machine with several processors.
inline constexpr std::size_t kQifParallelBytes = 1 << 20;
inline constexpr unsigned kQifMaxPieces = 8;

QifChunkResult parse_qif_records(std::string_view text, std::string_view initial_section, QifDateOrder order);
ParsedQif merge_qif_chunks(std::vector<QifChunkResult> chunks);

// How many pieces a text of this size is parsed in, given the processors the system reports (0: unknown).
unsigned qif_piece_count(std::size_t text_bytes, unsigned processors);
// Parses the text in up to `pieces` pieces cut after "^" lines; the result does not depend on the count.
// With several pieces, a first parallel pass counts each piece's rows and a second one writes them
// straight into their places in the result.
ParsedQif parse_qif_in_pieces(std::string_view text, QifDateOrder order, unsigned pieces);
ParsedQif parse_qif(std::string_view text, QifDateOrder order);
