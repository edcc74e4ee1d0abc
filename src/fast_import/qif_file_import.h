// The one-shot host import of a QIF file: read, parse, stage against the open data file and
// commit the rows that staging left included, in one call and without preview. The stage slot
// is never touched. Files holding records this pipeline does not import are refused whole, and so
// are files with a date that reading month first cannot take in: a file written day first would
// lose its records whose day is above 12 and keep the others with day and month swapped. What
// else the file holds that becomes no row is counted in the answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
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
  std::size_t unread = 0;  // records that became no row (ParsedQif::unread) and those left out for an unreadable amount
  std::string account;  // the first staged account's name, or empty
  CommitResult commit;
};

// The refusal of a file with `bad_dates` dates that month-first reading cannot take in, saying the
// order all its dates read in where there is one.
std::string month_first_refusal(std::size_t bad_dates, const std::optional<BetterDateOrder>& better);

// Holds the connection lock from before reading the file to the end. The commit's writes stop at
// `time_limit`.
std::expected<QifImportResult, std::string> import_qif_path(Guarded<Connection>& db, const std::string& path,
                                                            std::chrono::milliseconds time_limit,
                                                            const ImportProgressSink& progress);
