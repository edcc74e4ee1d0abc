// The pairing of the two sides of the transfers that a staged QIF file holds, for the staged and
// the one-shot import alike, once every row has been checked against the books. The page's preview
// pairs them by the same rule and in the same words:
// - Lines pair on one day between the two accounts they name, in opposite directions; in one
//   currency for exactly the opposite amount, between two currencies for any amount.
// - A line that duplicates a booked entry is never the other side of a new line: the new lines pair
//   among themselves first, then duplicates among themselves, then a duplicate takes a whole entry
//   of the file left over as a side already booked.
// - Where more than one line could be the other side, an equal payee decides first, then the
//   amount (between currencies the nearest to the line's amount at the rate of the day), then the
//   order of the file (account by account, as the page reads it); where a line could have gone
//   with lines that say different things, a warning says what went with what. A day of more lines
//   than are ranked pairs in file order.
// - A split line pairs with a split line of the other account too: both rows are booked, the two
//   lines linked, so the transfer is booked once.
// Each side keeps its own payee. Two lines of one day that differ in amount between two accounts
// of one currency are told, not paired: where an account is new, as one transfer between
// currencies; between two accounts of the books, as one transfer whose sides disagree. Lines pair
// only on their own day, but new lines left alone that mirror each other a few days apart are told
// the same way; the lines still alone go to the check against the books (booked_mirrors.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fast_import/fx_rates.h"
#include "fast_import/staged_import.h"

// A new line that books an other side of its own, with what its mirror is looked for by.
struct AloneLine {
  std::string text;      // as the warnings name it
  std::string date;      // "YYYY-MM-DD"
  std::string other;     // the lower-cased name of the account it names
  std::string currency;  // of its own account
  std::int64_t minor;    // in the minor units of its own account's currency
};

// Days apart within which a line alone and its mirror are told: as near as a possible duplicate.
inline constexpr std::int64_t kMirrorDays = 3;

// The warning of a line alone whose mirror, `booked` (its account, amount and payee), the books hold from `booked_date`.
std::string other_side_booked_already(const AloneLine& line, std::string_view booked, std::string_view booked_date);

class TransferPairing {
 public:
  // `account_keys`: the key of the display name of each staged account; `currencies`: the
  // currency of each account of the books by its name's key (any other is kept in USD); keys as
  // base/name_key.h makes them.
  TransferPairing(StagedImport& staged, const std::vector<std::string>& account_keys,
                  const std::unordered_map<std::string, std::string>& currencies, const FxRates& fx);

  // Takes the transfer lines of row i, in file order, once its duplicate check is done.
  void add_row(std::size_t i);
  // Pairs every line taken; adds its warnings, day by day in the order of the file, then those of
  // the new lines alone that mirror each other; answers the new lines still alone, in that order.
  std::vector<AloneLine> pair(std::vector<std::string>& warnings);

 private:
  struct Leg {
    std::uint32_t row;
    std::uint32_t line;  // 0 for a row without split lines
    std::uint32_t own;   // name ids
    std::uint32_t other;
    std::int64_t amount;  // hundredths
    std::int64_t minor;   // in the minor units of its own account's currency
  };
  struct Candidate;
  // Who may pair with whom, in the order the rounds run.
  enum class Round { new_lines, booked, booked_and_left_over };
  // A line's group in a round and the group of the lines it may pair with.
  enum class Group : std::uint8_t { fresh, booked, plain };
  using Part = std::optional<std::pair<Group, Group>>;
  using LegPair = std::pair<std::uint32_t, std::uint32_t>;  // the earlier in the file first
  struct Day;

  std::uint32_t name_id(std::string_view key, std::string_view shown);
  std::uint32_t leg_id(std::string_view written);
  bool booked(const Leg& leg) const;
  bool plain(const Leg& leg) const;
  bool possible(const Leg& leg) const;  // a possible duplicate
  bool two_currencies(const Leg& a, const Leg& b) const { return currencies_[a.own] != currencies_[b.own]; }
  bool could_pair(const Leg& a, const Leg& b) const;
  Part part(Round round, const Day& day, std::size_t x) const;
  std::string payee_key(const Leg& leg) const;
  Candidate candidate(const Day& day, std::uint32_t a, std::uint32_t b) const;
  std::vector<LegPair> pair_round(Day& day, Round round);
  std::vector<LegPair> rank_round(Day& day, Round round);
  std::vector<LegPair> file_order_round(Day& day, Round round);
  void pair_day(Day& day, std::vector<std::string>& warnings);
  // Whether b is a's mirror: in the account a names, the other direction and, in one currency, the opposite amount.
  bool mirrors(const Leg& a, const Leg& b) const;
  // Tells the legs alone (in file order) a few days from a mirror alone too, the nearest first; answers the others.
  std::vector<std::uint32_t> warn_mirrors(const std::vector<std::uint32_t>& alone, std::vector<std::string>& warnings);
  // Whether a line could go with two lines that say different things.
  bool choice_in(const std::vector<Candidate>& candidates) const;
  void book_once(const Leg& first, const Leg& second);
  void booked_already(const Leg& first, const Leg& second);
  void leave_out(const Leg& kept, const Leg& left, const std::string& note_text);
  // The note's text, added to the import's text once.
  TextRef note(const std::string& text);
  std::string line_text(const Leg& leg) const;

  StagedImport& staged_;
  StagedRows& rows_;
  const std::unordered_map<std::string, std::string>& currencies_of_books_;
  const FxRates& fx_;
  std::vector<Leg> legs_;
  std::vector<std::uint32_t> own_;                          // name id by account index
  std::unordered_map<std::string, std::uint32_t> ids_;      // by name key
  std::unordered_map<std::string_view, std::uint32_t> written_;  // transfer names as written
  std::vector<std::string> names_;                          // shown, by name id
  std::vector<std::string> keys_;                           // lower-cased, by name id
  std::vector<std::uint8_t> in_books_;                      // by name id
  std::vector<std::string> currencies_;                     // by name id
  std::vector<int> digits_;                                 // of each one's currency, by name id
  std::vector<std::uint8_t> paired_;                        // by leg
  std::vector<std::uint8_t> told_;                          // by leg: named alone by a warning of its day
  std::unordered_map<std::string, TextRef> notes_;
};
