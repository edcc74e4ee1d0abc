#include "fast_import/transfer_pairing.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <tuple>

#include <fmt/format.h>

#include "base/name_key.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/day_number.h"
#include "fast_import/import_amount.h"
#include "fast_import/text_space.h"

namespace {

constexpr std::string_view kDefaultCurrency = "USD";

int direction(std::int64_t amount) { return (amount > 0) - (amount < 0); }

// Beyond this many lines on one day between two accounts, ranking every two of them would take
// time that grows with the square.
constexpr std::size_t kRankedDayLines = 256;

std::string paired_by_what_they_say(std::string_view a, std::string_view b, std::string_view date,
                                    const std::vector<std::string>& pairs, const std::vector<std::string>& alone) {
  std::string text = fmt::format("More than one line could be the other side of a transfer between {} and {} on {}: paired {}",
                                 a, b, date, pairs.empty() ? std::string("none") : fmt::format("{}", fmt::join(pairs, "; ")));
  if (!alone.empty()) text += fmt::format("; booked with an other side of its own {}", fmt::join(alone, "; "));
  return text + ". Check them after import";
}

// The page's words, but for their end: the large QIF screen offers no currency for a new account,
// where the page's preview also says to choose one.
std::string one_transfer_between_currencies(std::string_view a, std::string_view b, std::string_view date,
                                            std::string_view currency) {
  return fmt::format("These look like the two sides of one transfer between currencies: {} and {} on {} name each other, "
                     "but both accounts are kept in {}, so each would be booked with an other side of its own. "
                     "Add the account in its currency first",
                     a, b, date, currency);
}

std::string one_transfer_of_other_amounts(std::string_view a, std::string_view b, std::string_view date) {
  return fmt::format("These look like the two sides of one transfer: {} and {} on {} name each other, "
                     "but their amounts differ, so each would be booked with an other side of its own. Check them after import",
                     a, b, date);
}

std::string one_transfer_on_two_days(std::string_view a, std::string_view a_date, std::string_view b, std::string_view b_date) {
  return fmt::format("These look like the two sides of one transfer: {} on {} and {} on {} name each other, "
                     "but their dates differ, so each would be booked with an other side of its own. Check them after import",
                     a, a_date, b, b_date);
}

std::string paired_in_file_order(std::string_view a, std::string_view b, std::string_view date) {
  return fmt::format("More than {} transfers between {} and {} on {}: paired in the order of the file, check them after import",
                     kRankedDayLines, a, b, date);
}

}  // namespace

std::string other_side_booked_already(const AloneLine& line, std::string_view booked, std::string_view booked_date) {
  return fmt::format("This looks like the other side of an entry already booked: {} on {} names {}, booked on {}, "
                     "so it would be booked with an other side of its own. Check it after import",
                     line.text, line.date, booked, booked_date);
}

struct TransferPairing::Candidate {
  std::uint32_t a;  // legs, a the earlier in the file
  std::uint32_t b;
  bool other_payee;
  std::int64_t distance;  // between currencies: of one side's amount from the other's at the rate of the day

  auto rank() const { return std::tuple(other_payee, distance, a, b); }
};

// The lines of one day between two accounts.
struct TransferPairing::Day {
  std::vector<std::uint32_t> legs;       // in file order
  std::vector<std::uint8_t> was_booked;  // by position, before any is marked
  std::uint32_t first_own;               // the account of the day's first line
  bool ranked;
  bool choice_left = false;
};

TransferPairing::TransferPairing(StagedImport& staged, const std::vector<std::string>& account_keys,
                                 const std::unordered_map<std::string, std::string>& currencies, const FxRates& fx)
    : staged_(staged), rows_(staged.rows), currencies_of_books_(currencies), fx_(fx) {
  for (std::size_t i = 0; i < account_keys.size(); ++i) own_.push_back(name_id(account_keys[i], staged.accounts[i].name));
}

std::uint32_t TransferPairing::name_id(std::string_view key, std::string_view shown) {
  auto [it, added] = ids_.try_emplace(std::string(key), static_cast<std::uint32_t>(ids_.size()));
  if (added) {
    names_.emplace_back(shown);
    keys_.push_back(it->first);
    // An account the books do not hold yet is made in the default currency.
    auto found = currencies_of_books_.find(it->first);
    in_books_.push_back(found != currencies_of_books_.end());
    currencies_.push_back(found == currencies_of_books_.end() ? std::string(kDefaultCurrency) : found->second);
    digits_.push_back(currency_digits(currencies_.back()));
  }
  return it->second;
}

std::uint32_t TransferPairing::leg_id(std::string_view written) {
  auto it = written_.find(written);
  if (it == written_.end()) it = written_.emplace(written, name_id(name_key(written), written)).first;
  return it->second;
}

void TransferPairing::add_row(std::size_t i) {
  const StagedRow& row = rows_[i];
  std::uint32_t own = own_[row.account];
  auto add = [&](TextRef transfer, std::int64_t amount, std::uint32_t line) {
    if (!transfer.present()) return;
    std::uint32_t other = leg_id(rows_.view(transfer));
    if (other != own)
      legs_.push_back(Leg{static_cast<std::uint32_t>(i), line, own, other, amount, hundredths_in_digits(amount, digits_[own])});
  };
  if (row.split_count == 0) {
    add(row.transfer, row.amount, 0);
    return;
  }
  std::uint32_t line = 0;
  for (const StagedSplit& split : rows_.splits_of(row)) add(split.transfer, split.amount, line++);
}

bool TransferPairing::booked(const Leg& leg) const { return rows_[leg.row].status == RowStatus::duplicate; }

bool TransferPairing::plain(const Leg& leg) const { return rows_[leg.row].split_count == 0; }

bool TransferPairing::possible(const Leg& leg) const { return rows_[leg.row].status == RowStatus::possible; }

bool TransferPairing::could_pair(const Leg& a, const Leg& b) const {
  if (a.own == b.own || direction(a.minor) != -direction(b.minor)) return false;
  return two_currencies(a, b) || a.minor == -b.minor;
}

// New lines pair among themselves; duplicates among themselves; then a duplicate with a whole
// entry left over, the other side of that booked transfer (a split row books its other lines).
TransferPairing::Part TransferPairing::part(Round round, const Day& day, std::size_t x) const {
  bool was_booked = day.was_booked[x];
  switch (round) {
    case Round::new_lines: return was_booked ? Part{} : Part(std::pair(Group::fresh, Group::fresh));
    case Round::booked: return was_booked ? Part(std::pair(Group::booked, Group::booked)) : Part{};
    case Round::booked_and_left_over:
      if (was_booked) return Part(std::pair(Group::booked, Group::plain));
      return plain(legs_[day.legs[x]]) ? Part(std::pair(Group::plain, Group::booked)) : Part{};
  }
  return {};
}

std::string TransferPairing::payee_key(const Leg& leg) const {
  return name_key(trim(rows_.get(rows_[leg.row].payee).value_or("")));
}

// Between currencies the line of the day's first account is converted at the rate of the day.
TransferPairing::Candidate TransferPairing::candidate(const Day& day, std::uint32_t a, std::uint32_t b) const {
  const Leg& la = legs_[a];
  const Leg& lb = legs_[b];
  std::string payee = payee_key(la);
  std::int64_t distance = 0;
  if (two_currencies(la, lb)) {
    const Leg& from = la.own == day.first_own ? la : lb;
    const Leg& to = la.own == day.first_own ? lb : la;
    distance = fx_.convert(-from.minor, currencies_[from.own], currencies_[to.own], rows_[from.row].date) - to.minor;
    if (distance < 0) distance = -distance;
  }
  return Candidate{a, b, payee.empty() || payee != payee_key(lb), distance};
}

TextRef TransferPairing::note(const std::string& text) {
  auto it = notes_.find(text);
  if (it == notes_.end()) it = notes_.emplace(text, rows_.text.add(text)).first;
  return it->second;
}

// Lines that say the same (amount and payee) book the same figures whichever is taken: no choice.
bool TransferPairing::choice_in(const std::vector<Candidate>& candidates) const {
  std::unordered_map<std::uint32_t, std::uint32_t> first_partner;
  for (const Candidate& c : candidates) {
    for (auto [leg, partner] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      auto [it, first] = first_partner.try_emplace(leg, partner);
      if (first) continue;
      const Leg& one = legs_[it->second];
      const Leg& two = legs_[partner];
      if (one.minor != two.minor || payee_key(one) != payee_key(two)) return true;
    }
  }
  return false;
}

std::string TransferPairing::line_text(const Leg& leg) const {
  std::string text = fmt::format("{} {}", names_[leg.own], plain_amount(leg.minor, digits_[leg.own]));
  std::string_view payee = trim(rows_.get(rows_[leg.row].payee).value_or(""));
  if (!payee.empty()) fmt::format_to(std::back_inserter(text), " {}", payee);
  return text;
}

std::vector<AloneLine> TransferPairing::pair(std::vector<std::string>& warnings) {
  // The order of the file as the page reads it: account by account, in the order the accounts first
  // appear, so that a section listed twice reads as one.
  std::ranges::stable_sort(legs_, {}, [this](const Leg& leg) { return rows_[leg.row].account; });
  paired_.assign(legs_.size(), 0);
  told_.assign(legs_.size(), 0);
  std::vector<std::uint32_t> order(legs_.size());
  std::iota(order.begin(), order.end(), 0u);
  auto day_of = [this](std::uint32_t i) {
    const Leg& leg = legs_[i];
    return std::tuple(rows_[leg.row].date, std::min(leg.own, leg.other), std::max(leg.own, leg.other));
  };
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return day_of(x) < day_of(y); });
  // Told day by day in the order of each day's first line in the file.
  std::vector<std::pair<std::uint32_t, std::string>> by_day;
  std::vector<std::string> day_warnings;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && day_of(order[end]) == day_of(order[i])) ++end;
    if (end - i > 1) {
      Day day;
      day.legs.assign(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
      for (std::uint32_t leg : day.legs) day.was_booked.push_back(booked(legs_[leg]));
      day.first_own = legs_[day.legs.front()].own;
      day.ranked = day.legs.size() <= kRankedDayLines;
      day_warnings.clear();
      pair_day(day, day_warnings);
      for (std::string& text : day_warnings) by_day.emplace_back(day.legs.front(), std::move(text));
    }
    i = end;
  }
  std::ranges::stable_sort(by_day, {}, &std::pair<std::uint32_t, std::string>::first);
  for (auto& [_, text] : by_day) warnings.push_back(std::move(text));

  std::vector<std::uint32_t> alone;
  for (std::uint32_t i = 0; i < legs_.size(); ++i)
    if (rows_[legs_[i].row].status == RowStatus::new_row && !paired_[i] && !told_[i]) alone.push_back(i);
  std::vector<AloneLine> lines;
  for (std::uint32_t i : warn_mirrors(alone, warnings)) {
    const Leg& leg = legs_[i];
    lines.push_back(AloneLine{line_text(leg), date_text(rows_[leg.row].date), keys_[leg.other], currencies_[leg.own], leg.minor});
  }
  return lines;
}

bool TransferPairing::mirrors(const Leg& a, const Leg& b) const {
  if (b.own != a.other || b.other != a.own) return false;
  return two_currencies(a, b) ? direction(b.minor) == -direction(a.minor) : b.minor == -a.minor;
}

std::vector<std::uint32_t> TransferPairing::warn_mirrors(const std::vector<std::uint32_t>& alone,
                                                         std::vector<std::string>& warnings) {
  // By own account, account named and day.
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::int64_t>, std::vector<std::uint32_t>> by_day;
  for (std::uint32_t i : alone) by_day[{legs_[i].own, legs_[i].other, day_number(rows_[legs_[i].row].date)}].push_back(i);
  struct Found {
    std::int64_t days;
    std::uint32_t a, b;  // legs, a the earlier in the file
  };
  std::vector<Found> found;
  for (std::uint32_t a : alone) {
    const Leg& leg = legs_[a];
    std::int64_t day = day_number(rows_[leg.row].date);
    for (std::int64_t days = -kMirrorDays; days <= kMirrorDays; ++days) {
      auto near = days == 0 ? by_day.end() : by_day.find({leg.other, leg.own, day + days});
      if (near == by_day.end()) continue;
      for (std::uint32_t b : near->second)
        if (a < b && mirrors(leg, legs_[b])) found.push_back(Found{days < 0 ? -days : days, a, b});
    }
  }
  std::ranges::sort(found, {}, [](const Found& f) { return std::tuple(f.days, f.a, f.b); });
  std::vector<std::uint8_t> taken(legs_.size());
  std::vector<Found> told;
  for (const Found& f : found) {
    if (taken[f.a] || taken[f.b]) continue;
    taken[f.a] = taken[f.b] = 1;
    told.push_back(f);
  }
  std::ranges::sort(told, {}, &Found::a);
  for (const Found& f : told) {
    const Leg& a = legs_[f.a];
    const Leg& b = legs_[f.b];
    warnings.push_back(one_transfer_on_two_days(line_text(a), date_text(rows_[a.row].date), line_text(b), date_text(rows_[b.row].date)));
  }
  std::vector<std::uint32_t> left;
  std::ranges::copy_if(alone, std::back_inserter(left), [&](std::uint32_t i) { return !taken[i]; });
  return left;
}

std::vector<TransferPairing::LegPair> TransferPairing::pair_round(Day& day, Round round) {
  return day.ranked ? rank_round(day, round) : file_order_round(day, round);
}

std::vector<TransferPairing::LegPair> TransferPairing::rank_round(Day& day, Round round) {
  std::vector<Part> parts;
  for (std::size_t x = 0; x < day.legs.size(); ++x) parts.push_back(part(round, day, x));
  std::vector<Candidate> candidates;
  for (std::size_t x = 0; x < day.legs.size(); ++x) {
    if (!parts[x] || paired_[day.legs[x]]) continue;
    for (std::size_t y = x + 1; y < day.legs.size(); ++y) {
      std::uint32_t a = day.legs[x], b = day.legs[y];
      if (!parts[y] || parts[y]->first != parts[x]->second || paired_[b] || !could_pair(legs_[a], legs_[b])) continue;
      candidates.push_back(candidate(day, a, b));
    }
  }
  if (round != Round::booked && !day.choice_left) day.choice_left = choice_in(candidates);
  std::ranges::sort(candidates, {}, &Candidate::rank);
  std::vector<LegPair> made;
  for (const Candidate& c : candidates) {
    if (paired_[c.a] || paired_[c.b]) continue;
    paired_[c.a] = paired_[c.b] = 1;
    made.emplace_back(c.a, c.b);
  }
  return made;
}

// Each line, in the order of the file, with the earliest line before it, still free, that could be
// its other side.
std::vector<TransferPairing::LegPair> TransferPairing::file_order_round(Day& day, Round round) {
  struct Waiting {
    std::vector<std::uint32_t> legs;
    std::size_t next = 0;
  };
  const Leg& first = legs_[day.legs.front()];
  const bool one_currency = currencies_[first.own] == currencies_[first.other];
  // By group, side (0: the day's first account), direction and, in one currency, amount.
  std::map<std::tuple<Group, int, int, std::int64_t>, Waiting> waiting;
  std::vector<LegPair> made;
  for (std::size_t x = 0; x < day.legs.size(); ++x) {
    std::uint32_t a = day.legs[x];
    Part own_part = part(round, day, x);
    if (!own_part || paired_[a]) continue;
    const Leg& leg = legs_[a];
    int side = leg.own == day.first_own ? 0 : 1;
    std::int64_t amount = one_currency ? leg.minor : 0;
    auto it = waiting.find({own_part->second, 1 - side, -direction(leg.minor), -amount});
    if (it != waiting.end() && it->second.next < it->second.legs.size()) {
      std::uint32_t earlier = it->second.legs[it->second.next++];
      paired_[earlier] = paired_[a] = 1;
      made.emplace_back(earlier, a);
      continue;
    }
    waiting[{own_part->first, side, direction(leg.minor), amount}].legs.push_back(a);
  }
  return made;
}

void TransferPairing::pair_day(Day& day, std::vector<std::string>& warnings) {
  std::vector<LegPair> told;
  for (Round round : {Round::new_lines, Round::booked, Round::booked_and_left_over}) {
    std::vector<LegPair> made = pair_round(day, round);
    for (auto [a, b] : made) {
      if (round == Round::new_lines) book_once(legs_[a], legs_[b]);
      if (round == Round::booked_and_left_over) booked_already(legs_[a], legs_[b]);
    }
    if (round != Round::booked) told.insert(told.end(), made.begin(), made.end());
  }

  const Leg& x = legs_[day.legs.front()];
  auto y_at = std::ranges::find_if(day.legs, [&](std::uint32_t i) { return legs_[i].own != x.own; });
  if (y_at == day.legs.end()) return;
  const Leg& y = legs_[*y_at];
  const std::string date = date_text(rows_[x.row].date);
  if (!day.ranked) {
    warnings.push_back(paired_in_file_order(names_[x.own], names_[y.own], date));
    return;
  }
  std::vector<std::uint32_t> alone;
  for (std::size_t i = 0; i < day.legs.size(); ++i)
    if (!paired_[day.legs[i]] && !day.was_booked[i]) alone.push_back(day.legs[i]);
  if (day.choice_left) {
    std::ranges::sort(told);
    std::vector<std::string> pairs, single;
    for (auto [a, b] : told) pairs.push_back(fmt::format("{} with {}", line_text(legs_[a]), line_text(legs_[b])));
    for (std::uint32_t i : alone) single.push_back(line_text(legs_[i]));
    warnings.push_back(paired_by_what_they_say(names_[x.own], names_[y.own], date, pairs, single));
  }
  if (two_currencies(x, y)) return;
  // In one currency, lines left alone of the two accounts in opposite directions, first with first.
  std::vector<std::uint32_t> others;
  std::ranges::copy_if(alone, std::back_inserter(others), [&](std::uint32_t i) { return legs_[i].own != x.own; });
  bool books_hold_both = in_books_[x.own] && in_books_[y.own];
  for (std::uint32_t i : alone) {
    const Leg& a = legs_[i];
    if (a.own != x.own) continue;
    auto at = std::ranges::find_if(others, [&](std::uint32_t j) { return direction(legs_[j].minor) == -direction(a.minor); });
    if (at == others.end()) continue;
    const Leg& b = legs_[*at];
    told_[i] = told_[*at] = 1;
    others.erase(at);
    warnings.push_back(books_hold_both ? one_transfer_of_other_amounts(line_text(a), line_text(b), date)
                                       : one_transfer_between_currencies(line_text(a), line_text(b), date, currencies_[a.own]));
  }
}

// Two new lines that are one transfer, booked once: two split lines link; else, as the file reads,
// a later split row carries an earlier plain side, and the later plain side answers the earlier line.
void TransferPairing::book_once(const Leg& first, const Leg& second) {
  if (!plain(first) && !plain(second)) {
    staged_.linked_lines[transfer_line_key(first.row, first.line)] = transfer_line_key(second.row, second.line);
    staged_.linked_lines[transfer_line_key(second.row, second.line)] = transfer_line_key(first.row, first.line);
    return;
  }
  if (!plain(second)) {
    leave_out(second, first, fmt::format("Other side of a split transfer in {}", staged_.accounts[rows_[second.row].account].name));
    return;
  }
  // Where only the later side may be booked already, it keeps the transfer: ticking it books both.
  bool later_keeps = plain(first) && possible(second) && !possible(first);
  const Leg& kept = later_keeps ? second : first;
  const Leg& left = later_keeps ? first : second;
  leave_out(kept, left, fmt::format("Other side of transfer from {}", rows_.view(rows_[left.row].transfer)));
}

// A duplicate and the whole entry of the file that answers it: neither is booked again.
void TransferPairing::booked_already(const Leg& first, const Leg& second) {
  const Leg& kept = booked(first) ? first : second;
  const Leg& left = booked(first) ? second : first;
  leave_out(kept, left, fmt::format("Other side of a booked entry in {}", staged_.accounts[rows_[kept.row].account].name));
}

// The side left out is not booked; the kept line's other side takes its cleared status, its amount
// between two currencies and its payee where it has another.
void TransferPairing::leave_out(const Leg& kept, const Leg& left, const std::string& note_text) {
  StagedRow& row = rows_[kept.row];
  StagedRow& side = rows_[left.row];
  side.status = RowStatus::counterpart;
  side.include = false;
  side.note = note(note_text);
  row.counter_status = side.cleared;
  row.has_counter_status = true;
  std::uint64_t key = transfer_line_key(kept.row, kept.line);
  if (two_currencies(kept, left)) staged_.counter_amounts[key] = left.amount;
  auto own_payee = rows_.get(row.payee);
  auto other_payee = rows_.get(side.payee);
  if (other_payee && !trim(*other_payee).empty() &&
      (!own_payee || name_key(trim(*own_payee)) != name_key(trim(*other_payee))))
    staged_.counter_payees[key] = side.payee;
}
