// A transfer line whose other side an earlier import (or a hand entry) booked already: the row's
// own account holds that side as a whole entry, a transfer with the line's account in the line's
// direction. Such a line is booked already, as a whole row that the books hold is a duplicate.
// Between accounts of one currency that side has the line's amount on its date, and only a split
// row's lines are looked for here (a plain row is compared as any whole row is). Between two
// currencies each bank converts at its own rate: the booked side is the line's when it lies on the
// line's date within a bank's spread of its amount; one a few days off, or further off in amount,
// makes a possible duplicate, so the line is never booked twice in silence. The books keep the
// booked side's amount (the first file's conversion); the note names both.
// A split row is imported without its booked lines, or not at all when every line is; a plain row
// is a duplicate. Each booked entry answers one line. So the order in which the files of two
// accounts are imported never changes the books. The page's preview finds the same lines and says
// so in the same words.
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
  // The whole entries of the account that are transfers, dated within a few days of `first` to
  // `last`; `own_key` is the account's display name, lower-cased, `own_currency` its currency.
  static std::expected<BookedTransfers, std::string> read(sqlite3* db, std::int64_t account_id, std::string own_key,
                                                          std::string own_currency, PackedDate first, PackedDate last);

  struct Dropped {
    std::string note;
    bool every_line = false;  // the row stays whole, a duplicate
  };
  // Takes for each transfer line of a split row the booked entry that `window` still lets it use
  // and that is its other side on the row's date, and drops those lines from the row, unless
  // every line is booked; none when no line is (or the row has no split lines).
  std::optional<Dropped> drop_lines(StagedRows& rows, StagedRow& row, DuplicateWindow& window) const;

  // A row of the account left new once checked, whose transfer lines the check below looks at.
  struct Pending {
    std::uint32_t row;
    bool dropped;  // the row's note tells the lines it is imported without
  };
  // Once every row is checked against the books: takes for the transfer lines of the `pending`
  // rows (in file order) still new the booked entries between two currencies within a few days,
  // the nearest day first, then the nearest amount, then the order of the file; each booked entry
  // answers one line. A plain row whose other side is booked on its day within a bank's spread is
  // a duplicate; any other row that found a side is a possible duplicate that names them.
  void find_near_other_sides(StagedRows& rows, const std::vector<Pending>& pending, DuplicateWindow& window) const;

  // Whether the row has a transfer line.
  static bool has_lines(const StagedRows& rows, const StagedRow& row);

 private:
  struct Booked {
    std::int64_t id;
    std::string date;
    std::int64_t day;
    std::int64_t amount;   // in the account's minor units
    std::string other;     // the lower-cased name of the account it is a transfer with
    std::string currency;  // of that account

    std::pair<std::string_view, std::int64_t> key() const { return {other, day}; }
  };
  struct Line {
    std::uint32_t line;  // 0 for a row without split lines
    std::string other;
    std::int64_t amount;  // in the account's minor units
  };
  // The row's transfer lines to another account, in order.
  std::vector<Line> lines_of(const StagedRows& rows, const StagedRow& row, int digits) const;
  // The booked entries with the account of this key on this day, in id order.
  std::pair<const Booked*, const Booked*> on_day(std::string_view other, std::int64_t day) const;

  std::vector<Booked> booked_;  // by account and day, each in id order
  std::string own_key_;
  std::string own_currency_;
};

// The note of a row whose lines `lines` are booked already; `rest`: the row is imported without them.
std::string booked_lines_note(const std::vector<std::string>& lines, bool rest);
