// A new transfer line left alone books an other side of its own in the account it names. When that
// account, kept in the same currency, holds already an entry of the opposite amount a few days
// from the line, that entry is most likely the line's other side, booked by an earlier file or by
// hand on another day: the line is booked as it is (pairing stays on the date), and staging says
// so. Each booked entry is named for one line: the nearest, then the first by id. The page's
// preview tells the same lines in the same words.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "fast_import/transfer_pairing.h"

// An account of the books.
struct BookAccount {
  std::int64_t id;
  std::string name;
  std::string currency;
};

// Warns of each line of `alone` (in the order of the file) whose mirror the books hold; `books`
// holds the accounts of the books by their lower-cased names.
std::expected<void, std::string> warn_booked_mirrors(sqlite3* db, const std::unordered_map<std::string, BookAccount>& books,
                                                     const std::vector<AloneLine>& alone, std::vector<std::string>& warnings);
