// The import fingerprint of staged rows: the key text of a row, its payee key, FNV-1a over
// UTF-16 code units, and the five parallel phases that number repeated keys, apply the
// collision rule and write each row's import_fp (and its opening-balance flag).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast_import/staged_row.h"

inline constexpr std::uint32_t kFnvOffsetBasis = 2166136261u;
inline constexpr std::uint32_t kFnvPrime = 16777619u;

// Appends the payee lower-cased with only 0-9 and a-z kept; an absent payee appends nothing.
void normalise_payee_key(std::string& out, std::optional<std::string_view> payee);
std::string payee_key(std::optional<std::string_view> payee);
// Appends the row's key text; account_key is the lower-cased display name of the row's account.
void fingerprint_key(std::string& out, std::string_view account_key, const StagedRows& rows, const StagedRow& row);
// Folds the UTF-16 code units of the UTF-8 text into the FNV-1a state.
std::uint32_t fnv1a_utf16(std::uint32_t state, std::string_view utf8);

// Milliseconds of the phases: keys (1), occurrences to collisions (2-4), row texts (5).
struct FingerprintTimes {
  double keys_ms = 0;
  double fingerprints_ms = 0;
  double rows_ms = 0;
};

// Sets import_fp and opening_balance of every row; account_keys[i] is the key of account i.
// Threads: min(processors, 8), or `threads` when given.
FingerprintTimes fingerprint_rows(StagedRows& rows, const std::vector<std::string>& account_keys,
                                  unsigned threads = 0);
