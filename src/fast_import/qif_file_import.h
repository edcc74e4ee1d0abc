// The one-shot host import of a QIF file: read, parse, stage against the open data file and
// commit the rows that staging left included, in one call and without preview. The stage slot
// is never touched. Files holding records this pipeline does not import are refused whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>

#include "base/connection.h"
#include "base/guarded.h"
#include "fast_import/commit_result.h"
#include "fast_import/stage_import.h"

inline constexpr const char* kInvestmentRecords = "This QIF has investment records; use the regular import.";

struct QifImportResult {
  double parse_ms = 0;
  double stage_ms = 0;  // staging plus duplicate detection
  double commit_ms = 0;
  std::size_t transactions = 0;
  std::size_t duplicates = 0;
  std::string account;  // the first staged account's name, or empty
  CommitResult commit;
};

// Holds the connection lock from before reading the file to the end. The commit's writes stop at
// `time_limit`.
std::expected<QifImportResult, std::string> import_qif_path(Guarded<Connection>& db, const std::string& path,
                                                            std::chrono::milliseconds time_limit,
                                                            const ImportProgressSink& progress);
