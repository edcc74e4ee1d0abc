#include "fast_import/transfer_pairing.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include <fmt/format.h>

#include "fast_import/commit_amounts.h"
#include "fast_import/import_amount.h"
#include "fast_import/text_space.h"
#include "fast_import/unicode_lower.h"

namespace {

constexpr std::string_view kDefaultCurrency = "USD";

std::int64_t direction(std::int64_t amount) { return (amount > 0) - (amount < 0); }

// Beyond this many lines on one day between two accounts, each line takes the first line that fits
// and the day is told: ranking every two of them would take time that grows with the square.
constexpr std::size_t kRankedDayLines = 256;

// Who may pair with whom, in the order the rounds run.
enum class Round { booked, booked_and_new, new_lines };

}  // namespace

struct TransferPairing::Candidate {
  std::uint32_t a;  // legs, a the earlier in the file
  std::uint32_t b;
  bool other_payee;
  std::int64_t distance;  // between currencies: of b's amount from a's at the rate of the day

  auto rank() const { return std::tuple(other_payee, distance, a, b); }
};

TransferPairing::TransferPairing(StagedImport& staged, const std::vector<std::string>& account_keys,
                                 const std::unordered_map<std::string, std::string>& currencies, const FxRates& fx)
    : staged_(staged), rows_(staged.rows), currencies_of_books_(currencies), fx_(fx) {
  for (std::size_t i = 0; i < account_keys.size(); ++i) own_.push_back(name_id(account_keys[i], staged.accounts[i].name));
}

std::uint32_t TransferPairing::name_id(std::string_view lower, std::string_view shown) {
  auto [it, added] = ids_.try_emplace(std::string(lower), static_cast<std::uint32_t>(ids_.size()));
  if (added) {
    names_.emplace_back(shown);
    // An account the books do not hold yet is made in the default currency.
    auto found = currencies_of_books_.find(it->first);
    currencies_.push_back(found == currencies_of_books_.end() ? std::string(kDefaultCurrency) : found->second);
  }
  return it->second;
}

std::uint32_t TransferPairing::leg_id(std::string_view written) {
  auto it = written_.find(written);
  if (it == written_.end()) it = written_.emplace(written, name_id(lower_text(written), written)).first;
  return it->second;
}

void TransferPairing::add_row(std::size_t i) {
  const StagedRow& row = rows_[i];
  std::uint32_t own = own_[row.account];
  auto add = [&](TextRef transfer, std::int64_t amount, std::uint32_t line) {
    if (!transfer.present()) return;
    std::uint32_t other = leg_id(rows_.view(transfer));
    if (other != own) legs_.push_back(Leg{static_cast<std::uint32_t>(i), line, own, other, amount});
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

bool TransferPairing::could_pair(const Leg& a, const Leg& b) const {
  if (a.own == b.own || direction(a.amount) != -direction(b.amount)) return false;
  return two_currencies(a, b) || a.amount == -b.amount;
}

std::int64_t TransferPairing::minor(const Leg& leg) const {
  return hundredths_in_digits(leg.amount, currency_digits(currencies_[leg.own]));
}

TransferPairing::Candidate TransferPairing::candidate(std::uint32_t a, std::uint32_t b) const {
  const Leg& la = legs_[a];
  const Leg& lb = legs_[b];
  auto payee = [this](const Leg& leg) { return lower_text(trim(rows_.get(rows_[leg.row].payee).value_or(""))); };
  std::int64_t distance = 0;
  if (two_currencies(la, lb)) {
    std::int64_t arriving = fx_.convert(minor(la), currencies_[la.own], currencies_[lb.own], rows_[la.row].date);
    distance = arriving + minor(lb);
    if (distance < 0) distance = -distance;
  }
  return Candidate{a, b, payee(la) != payee(lb), distance};
}

TextRef TransferPairing::note(const std::string& text) {
  auto it = notes_.find(text);
  if (it == notes_.end()) it = notes_.emplace(text, rows_.text.add(text)).first;
  return it->second;
}

void TransferPairing::mark_counterpart(StagedRow& row, TextRef note) {
  row.status = RowStatus::counterpart;
  row.include = false;
  row.note = note;
}

bool TransferPairing::choice_in(const std::vector<Candidate>& candidates) const {
  std::unordered_map<std::uint32_t, std::uint32_t> first_partner;
  for (const Candidate& c : candidates) {
    for (auto [leg, partner] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      auto [it, first] = first_partner.try_emplace(leg, partner);
      if (first) continue;
      const StagedRow& one = rows_[legs_[it->second].row];
      const StagedRow& two = rows_[legs_[partner].row];
      if (legs_[it->second].amount != legs_[partner].amount || rows_.view(one.payee) != rows_.view(two.payee)) return true;
    }
  }
  return false;
}

std::string TransferPairing::line_text(const Leg& leg) const {
  return fmt::format("{} {}", names_[leg.own], plain_amount(leg.amount));
}

void TransferPairing::pair(std::vector<std::string>& warnings) {
  paired_.assign(legs_.size(), 0);
  std::vector<std::uint32_t> order(legs_.size());
  std::iota(order.begin(), order.end(), 0u);
  auto day_of = [this](std::uint32_t i) {
    const Leg& leg = legs_[i];
    return std::tuple(rows_[leg.row].date, std::min(leg.own, leg.other), std::max(leg.own, leg.other));
  };
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return day_of(x) < day_of(y); });
  std::vector<std::uint32_t> day;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && day_of(order[end]) == day_of(order[i])) ++end;
    if (end - i > 1) {
      day.assign(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
      pair_day(day, warnings);
    }
    i = end;
  }
}

// The lines of one day between two accounts, in file order.
void TransferPairing::pair_day(std::vector<std::uint32_t>& day, std::vector<std::string>& warnings) {
  std::vector<std::uint8_t> was_booked;
  for (std::uint32_t i : day) was_booked.push_back(booked(legs_[i]));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> made;
  std::vector<Candidate> candidates;
  const bool ranked = day.size() <= kRankedDayLines;
  bool choice_left = false;
  for (Round round : {Round::booked, Round::booked_and_new, Round::new_lines}) {
    candidates.clear();
    for (std::size_t x = 0; x < day.size(); ++x) {
      for (std::size_t y = x + 1; y < day.size(); ++y) {
        std::uint32_t a = day[x], b = day[y];
        if (paired_[a] || paired_[b] || !could_pair(legs_[a], legs_[b])) continue;
        bool fits = false;
        switch (round) {
          case Round::booked: fits = was_booked[x] && was_booked[y]; break;
          // A side already booked takes only a whole entry of the file: a split row books its other lines.
          case Round::booked_and_new:
            fits = was_booked[x] != was_booked[y] && plain(legs_[was_booked[x] ? b : a]);
            break;
          case Round::new_lines: fits = !was_booked[x] && !was_booked[y]; break;
        }
        if (!fits) continue;
        candidates.push_back(candidate(a, b));
        if (!ranked) break;
      }
    }
    if (ranked && round != Round::booked && !choice_left) choice_left = choice_in(candidates);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& c, const Candidate& d) { return c.rank() < d.rank(); });
    for (const Candidate& c : candidates) {
      if (paired_[c.a] || paired_[c.b]) continue;
      paired_[c.a] = paired_[c.b] = 1;
      join(legs_[c.a], legs_[c.b]);
      if (round != Round::booked) made.emplace_back(c.a, c.b);
    }
  }

  std::vector<std::uint32_t> alone;
  for (std::size_t x = 0; x < day.size(); ++x)
    if (!paired_[day[x]] && !was_booked[x]) alone.push_back(day[x]);
  const Leg& first = legs_[day.front()];
  if (!ranked) {
    warnings.push_back(fmt::format("More than {} transfers between {} and {} on {}: paired in the order of the file, "
                                   "check them after import",
                                   kRankedDayLines, names_[first.own], names_[first.other], date_text(rows_[first.row].date)));
    return;
  }
  if (choice_left) {
    std::ranges::sort(made);
    std::vector<std::string> pairs;
    for (auto [a, b] : made) pairs.push_back(fmt::format("{} with {}", line_text(legs_[a]), line_text(legs_[b])));
    std::vector<std::string> single;
    for (std::uint32_t i : alone) single.push_back(line_text(legs_[i]));
    warnings.push_back(fmt::format("More than one transfer between {} and {} on {} could be the other side: paired {}{}; "
                                   "check them after import",
                                   names_[first.own], names_[first.other], date_text(rows_[first.row].date),
                                   fmt::join(pairs, ", "),
                                   single.empty() ? "" : fmt::format("; not paired: {}", fmt::join(single, ", "))));
    return;
  }
  // In one currency, two lines of the day in opposite directions that differ in amount.
  for (std::size_t x = 0; x < alone.size(); ++x) {
    for (std::size_t y = x + 1; y < alone.size(); ++y) {
      const Leg& a = legs_[alone[x]];
      const Leg& b = legs_[alone[y]];
      if (a.own == b.own || two_currencies(a, b) || direction(a.amount) != -direction(b.amount)) continue;
      warnings.push_back(fmt::format(
          "These look like the two sides of one transfer between currencies: {} and {} on {}. Both accounts are kept in "
          "{}, so each is booked with an other side of its own: choose each new account's currency in the preview, or "
          "add the account in its currency first.",
          line_text(a), line_text(b), date_text(rows_[a.row].date), currencies_[a.own]));
      return;
    }
  }
}

// Of two lines that pair, a plain row is the side that is not booked again: the later of two plain
// rows, or the one of a split row's line; a new row rather than a duplicate. Two split lines link.
// The side booked takes the other's cleared status, its amount between two currencies and its
// payee where it has another.
void TransferPairing::join(const Leg& a, const Leg& b) {
  bool a_booked = booked(a), b_booked = booked(b);
  if (!plain(a) && !plain(b)) {
    if (a_booked || b_booked) return;
    staged_.linked_lines[transfer_line_key(a.row, a.line)] = transfer_line_key(b.row, b.line);
    staged_.linked_lines[transfer_line_key(b.row, b.line)] = transfer_line_key(a.row, a.line);
    return;
  }
  bool b_goes = a_booked != b_booked ? a_booked : plain(b);
  const Leg& kept = b_goes ? a : b;
  const Leg& other = b_goes ? b : a;
  StagedRow& row = rows_[kept.row];
  StagedRow& side = rows_[other.row];
  // As the file reads: a side that comes after the line it answers, or one a later split row carries.
  if (plain(kept) || kept.row < other.row)
    mark_counterpart(side, note(fmt::format("Other side of transfer from {}", rows_.view(side.transfer))));
  else
    mark_counterpart(side, note(fmt::format("Other side of a split transfer in {}", staged_.accounts[row.account].name)));
  if (booked(kept)) return;
  row.counter_status = side.cleared;
  row.has_counter_status = true;
  std::uint64_t key = transfer_line_key(kept.row, kept.line);
  if (two_currencies(kept, other)) staged_.counter_amounts[key] = other.amount;
  auto own_payee = rows_.get(row.payee);
  auto other_payee = rows_.get(side.payee);
  if (other_payee && !trim(*other_payee).empty() &&
      (!own_payee || lower_text(trim(*own_payee)) != lower_text(trim(*other_payee))))
    staged_.counter_payees[key] = side.payee;
}
