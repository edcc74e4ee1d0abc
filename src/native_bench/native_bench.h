// The native benchmark: the host's database work measured without a window or a page. The
// process entry calls run_native_bench instead of creating the window when SORVIK_NATIVE_BENCH
// is set; the mode is its value. Reports go to standard output as one JSON line.
#pragma once

#include <expected>
#include <string>

// Modes: "qif" (timed QIF import), "crash-import" (an import an outside harness may kill),
// "soak" (memory over repeated register queries), anything else (timed seeding).
std::expected<void, std::string> run_native_bench(const std::string& mode);
