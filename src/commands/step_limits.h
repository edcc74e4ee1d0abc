// What one step of the engine may build or compare for the page. The page's time limit is looked
// at between the engine's steps, and a single step (one LIKE, one printf, one concatenation) runs
// as long as its texts are large: a LIKE of a 49,990-byte pattern over 2 MB ran 152 seconds in one
// step. While the page's statements run, its connection bounds every text or blob and every LIKE
// or GLOB pattern, far above what the page stores, sends or builds: its largest values are the
// lists of ids or bank entry ids it sends as one JSON parameter, a few megabytes for the largest
// bank file, and its patterns are a register search's text. At these bounds the slowest pattern
// (GLOB's bracketed classes, 256 bytes of them over 16 MiB) took 15 seconds, the slowest LIKE 8.
// The host's own work on the same connection (imports, backups, copies) runs without them.
#pragma once

#include <string>

#include <sqlite3.h>

inline constexpr int kPageValueLimit = 16 << 20;
inline constexpr int kPagePatternLimit = 256;

// Sets the page's bounds on the connection while it lives and puts back the previous ones. Only
// under the connection lock.
class PageStepLimits {
 public:
  explicit PageStepLimits(sqlite3* db);
  ~PageStepLimits();
  PageStepLimits(const PageStepLimits&) = delete;
  PageStepLimits& operator=(const PageStepLimits&) = delete;

 private:
  sqlite3* db_;
  int value_limit_;
  int pattern_limit_;
};

// The engine's text for a value or a pattern past these bounds, said in the page's words; any other
// text comes back as it is.
std::string in_step_limit_words(const std::string& engine_text);
