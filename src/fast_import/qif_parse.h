// The host's QIF parser: one sequential pass over a piece of text, the merge of the pieces'
// results, and parse_qif, which cuts large texts at record boundaries and parses the pieces
// on parallel threads so that the result equals a single pass. The rows refer to the text,
// which the result keeps.
#pragma once

#include <cstddef>
#include <string>

#include "fast_import/qif_fields.h"
#include "fast_import/staged_row.h"

// Texts of at least this many bytes are parsed in pieces on a machine with several processors.
inline constexpr std::size_t kQifParallelBytes = 1 << 20;
inline constexpr unsigned kQifMaxPieces = 8;

// How many pieces a text of this size is parsed in, given the processors the system reports (0: unknown).
unsigned qif_piece_count(std::size_t text_bytes, unsigned processors);
// Parses the text in up to `pieces` pieces cut after "^" lines; the result does not depend on the count.
ParsedQif parse_qif_in_pieces(std::string text, QifDateOrder order, unsigned pieces);
ParsedQif parse_qif(std::string text, QifDateOrder order);
