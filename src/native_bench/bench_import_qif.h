// One QIF file through the host's real import pipeline (read, parse, stage, commit), as the
// "qif" and "crash-import" modes time and interrupt it. No progress events.
#pragma once

#include <expected>
#include <string>

#include <sqlite3.h>

#include "fast_import/commit_result.h"
#include "fast_import/staged_import.h"

struct BenchImport {
  StageSummary summary;
  CommitResult commit;
};

std::expected<BenchImport, std::string> bench_import_qif(sqlite3* db, const std::string& path);
