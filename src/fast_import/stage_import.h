// Staging a parsed QIF file against the open data file: account matching, fingerprints, import
// rules, and the classification of every row as new, duplicate, possible or counterpart.
// Nothing is written; the caller holds the connection's lock for the whole call.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "fast_import/qif_parse.h"
#include "fast_import/staged_import.h"

// Receives (phase, fraction done); called on the staging thread.
using ImportProgressSink = std::function<void(std::string_view, double)>;

// Rows between two "stage" progress reports.
inline constexpr std::size_t kStageProgressRows = 100'000;

std::expected<StagedImport, std::string> stage_import(sqlite3* db, ParsedQif parsed, double parse_ms,
                                                      const ImportProgressSink& progress);
