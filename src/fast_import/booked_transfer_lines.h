// A split row's transfer line whose other side an earlier import booked already: the row's own
// account holds that side as a whole entry, a transfer with the line's account of the line's amount
// on its date. Such a line is booked already, as a whole row that the books hold is a duplicate:
// the row is imported without it, or not at all when every line is; each booked entry answers one
// line. So the order in which the files of two accounts are imported never changes the books. The
// page's preview drops the same lines and says so in the same words.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "fast_import/duplicate_window.h"
#include "fast_import/packed_date.h"
#include "fast_import/staged_row.h"

class BookedTransfers {
 public:
  // The whole entries of the account that are transfers, dated from `first` to `last`; `own_key`
  // is the account's display name, lower-cased.
  static std::expected<BookedTransfers, std::string> read(sqlite3* db, std::int64_t account_id, std::string own_key,
                                                          PackedDate first, PackedDate last);

  struct Dropped {
    std::string note;
    bool every_line = false;  // the row stays whole, a duplicate
  };
  // Takes for each transfer line of the row the first booked entry that `window` still lets it use,
  // and drops those lines from the row, unless every line is booked; none when no line is.
  std::optional<Dropped> drop_lines(StagedRows& rows, StagedRow& row, DuplicateWindow& window) const;

 private:
  struct Booked {
    std::int64_t id;
    std::string date;
    std::int64_t amount;  // in the account's minor units
    std::string other;    // the lower-cased name of the account it is a transfer with

    std::pair<std::string_view, std::int64_t> key() const { return {date, amount}; }
  };
  std::vector<Booked> booked_;  // by date and amount, each in id order
  std::string own_key_;
};

// The note of a row whose lines `lines` are booked already; `rest`: the row is imported without them.
std::string booked_lines_note(const std::vector<std::string>& lines, bool rest);
