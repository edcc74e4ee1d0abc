/*
 * Reads an account's booked transfers that are whole entries near the import's dates, sorted by
 * other account and day, and matches staged rows' transfer lines against them. drop_lines works on
 * one split row and takes booked sides on the row's own day. Between accounts of one currency it
 * needs the exact amount, and between two currencies the same sign within the spread. Matched
 * splits are moved past the row's range. find_near_other_sides runs later over pending rows still
 * new: it gathers every cross-currency candidate within kMirrorDays, sorts them all, then hands
 * out each booked entry once. Both mark taken ids in the DuplicateWindow and skip ids already
 * used, so an entry answers one line across both passes.
 */
#include "fast_import/booked_transfer_lines.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "base/name_key.h"
#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/day_number.h"
#include "fast_import/import_amount.h"
#include "fast_import/transfer_pairing.h"

namespace {

// A whole entry that is a transfer: one line, with a transfer account, of the entry's amount.
constexpr std::string_view kBookedTransfersQuery =
    "SELECT t.id, t.date, t.amount, a.name, a.currency FROM transactions t JOIN splits s ON s.txn_id = t.id "
    "JOIN accounts a ON a.id = s.transfer_account_id "
    "WHERE t.account_id = ?1 AND t.date BETWEEN date(?2, ?4) AND date(?3, ?5) AND t.inv_id IS NULL AND s.amount = t.amount "
    "AND NOT EXISTS (SELECT 1 FROM splits o WHERE o.txn_id = t.id AND o.id <> s.id) ORDER BY t.id";

// Between two currencies the amounts of one transfer's sides may differ by this part of the booked
// one (5%): a bank's spread and fees.
constexpr std::int64_t kSpreadPart = 20;

// Absolute difference of two amounts, without overflow for values of opposite sign as long as the
// difference fits.
std::int64_t distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

// Tests that the difference is at most a twentieth of the booked amount, without division: booked
// 10000 allows 500 off, so 10500 fits and 10501 does not.
bool within_spread(std::int64_t amount, std::int64_t booked) {
  return kSpreadPart * distance(amount, booked) <= (booked < 0 ? -booked : booked);
}

// -1, 0 or 1, so a side in the other direction never fits, however close in size.
int sign(std::int64_t amount) { return (amount > 0) - (amount < 0); }

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A booked line in a note: the account as the row names it, the line's amount and, where they
// differ, the books'.
std::string booked_line_text(std::string_view name, std::int64_t amount, std::int64_t booked, int digits) {
  // The books' amount is added only when it differs, which happens only for a side in another
  // currency.
  std::string text = fmt::format("[{}] {}", name, plain_amount(amount, digits));
  if (booked != amount) fmt::format_to(std::back_inserter(text), " ({} in the books)", plain_amount(booked, digits));
  return text;
}

}  // namespace

// One line reads "Line … a transfer", several read "Lines …; … transfers"; `rest` adds that the
// row is imported without them.
std::string booked_lines_note(const std::vector<std::string>& lines, bool rest) {
  bool one = lines.size() == 1;
  std::string note = fmt::format("{} {} booked already as the other side of {}", one ? "Line" : "Lines",
                                 fmt::join(lines, "; "), one ? "a transfer" : "transfers");
  if (rest) note += fmt::format(": imported without {}", one ? "it" : "them");
  return note;
}

std::expected<BookedTransfers, std::string> BookedTransfers::read(sqlite3* db, std::int64_t account_id, std::string own_key,
                                                                  std::string own_currency, PackedDate first, PackedDate last) {
  // The dates are widened by kMirrorDays each side, so a side booked a few days outside the file's
  // first and last dates is still read.
  auto stmt = prepare_statement(db, kBookedTransfersQuery);
  if (!stmt) return std::unexpected(stmt.error());
  sqlite3_bind_int64(stmt->get(), 1, account_id);
  bind_text(stmt->get(), 2, date_text(first));
  bind_text(stmt->get(), 3, date_text(last));
  bind_text(stmt->get(), 4, fmt::format("-{} days", kMirrorDays));
  bind_text(stmt->get(), 5, fmt::format("+{} days", kMirrorDays));
  BookedTransfers booked;
  booked.own_key_ = std::move(own_key);
  booked.own_currency_ = std::move(own_currency);
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    std::string date = column_text(stmt->get(), 1);
    std::int64_t day = day_number(date);
    booked.booked_.push_back(Booked{sqlite3_column_int64(stmt->get(), 0), std::move(date), day,
                                    sqlite3_column_int64(stmt->get(), 2), name_key(column_text_view(stmt->get(), 3)),
                                    column_text(stmt->get(), 4)});
  }
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  // The stable sort by (account, day) keeps the query's id order within each key, which on_day and
  // the first-by-id tie rely on.
  std::ranges::stable_sort(booked.booked_, {}, &Booked::key);
  return booked;
}

std::pair<const BookedTransfers::Booked*, const BookedTransfers::Booked*> BookedTransfers::on_day(std::string_view other,
                                                                                                 std::int64_t day) const {
  // equal_range needs booked_ sorted by the same key, as read leaves it; the iterators become
  // pointers so callers walk a plain range.
  auto [begin, end] = std::ranges::equal_range(booked_, std::pair(other, day), {}, &Booked::key);
  return {std::to_address(begin), std::to_address(end)};
}

std::vector<BookedTransfers::Line> BookedTransfers::lines_of(const StagedRows& rows, const StagedRow& row, int digits) const {
  std::vector<Line> lines;
  // A line to the row's own account is skipped, since the two keys compare equal; the amount goes
  // from hundredths into the account's digits.
  auto add = [&](TextRef transfer, std::int64_t amount, std::uint32_t line) {
    if (!transfer.present()) return;
    std::string other = name_key(rows.view(transfer));
    if (other != own_key_) lines.push_back(Line{line, std::move(other), hundredths_in_digits(amount, digits)});
  };
  if (row.split_count == 0) add(row.transfer, row.amount, 0);
  std::uint32_t line = 0;
  for (const StagedSplit& split : rows.splits_of(row)) add(split.transfer, split.amount, line++);
  return lines;
}

bool BookedTransfers::has_lines(const StagedRows& rows, const StagedRow& row) {
  if (row.split_count == 0) return row.transfer.present();
  auto splits = rows.splits_of(row);
  return std::ranges::any_of(splits, [](const StagedSplit& s) { return s.transfer.present(); });
}

std::optional<BookedTransfers::Dropped> BookedTransfers::drop_lines(StagedRows& rows, StagedRow& row,
                                                                    DuplicateWindow& window) const {
  // A plain row returns none here; only split lines are dropped.
  if (row.split_count == 0) return std::nullopt;
  const std::int64_t day = day_number(row.date);
  // A view into the row's splits inside rows.splits, so the reordering below writes back in place.
  auto lines = std::span(rows.splits).subspan(row.first_split, row.split_count);
  std::vector<std::uint8_t> taken(lines.size());
  std::vector<std::string> texts;
  for (const Line& line : lines_of(rows, row, window.digits())) {
    // In one currency of the line's amount; between two within a bank's spread, the nearest first.
    const Booked* found = nullptr;
    auto [begin, end] = on_day(line.other, day);
    for (const Booked* b = begin; b != end; ++b) {
      // Entries taken already, by this row or an earlier one, are skipped so each answers one
      // line.
      if (window.used(b->id)) continue;
      // Same currency needs the exact amount; otherwise the same sign within the spread. The
      // nearest amount wins, and a tie keeps the first by id.
      bool fits = b->currency == own_currency_ ? b->amount == line.amount
                                               : sign(b->amount) == sign(line.amount) && within_spread(line.amount, b->amount);
      if (fits && (!found || distance(b->amount, line.amount) < distance(found->amount, line.amount))) found = b;
    }
    if (!found) continue;
    window.take(found->id);
    // Marks the split at the line's index, the same index used to read its transfer name below.
    taken[line.line] = 1;
    texts.push_back(booked_line_text(rows.view(lines[line.line].transfer), line.amount, found->amount, window.digits()));
  }
  if (texts.empty()) return std::nullopt;
  // When every line is booked the splits and amount stay as they are and every_line is set.
  if (texts.size() == lines.size()) return Dropped{booked_lines_note(texts, false), true};
  // The kept lines first, in their order; the row's range ends before the dropped ones.
  std::vector<StagedSplit> kept, dropped;
  // Example: splits A, B, C with B taken become A, C, B; the count drops to 2 and the row's amount
  // loses B's.
  for (std::size_t line = 0; line < lines.size(); ++line) (taken[line] ? dropped : kept).push_back(lines[line]);
  for (const StagedSplit& split : dropped) row.amount -= split.amount;
  std::ranges::copy(dropped, std::ranges::copy(kept, lines.begin()).out);
  row.split_count = static_cast<std::uint32_t>(kept.size());
  return Dropped{booked_lines_note(texts, true), false};
}

void BookedTransfers::find_near_other_sides(StagedRows& rows, const std::vector<Pending>& pending,
                                            DuplicateWindow& window) const {
  // A candidate pairing: `days` is the absolute day offset, `off` the amount distance.
  struct Found {
    std::size_t at;  // in `pending`
    const Line* line;
    const Booked* booked;
    std::int64_t days;
    std::int64_t off;
  };
  // Sized before any Found is made, so the Line pointers kept in `found` stay valid.
  std::vector<std::vector<Line>> lines(pending.size());
  std::vector<Found> found;
  for (std::size_t at = 0; at < pending.size(); ++at) {
    const StagedRow& row = rows[pending[at].row];
    // Rows whose status changed since they were pending are skipped and keep an empty line list.
    if (row.status != RowStatus::new_row) continue;
    lines[at] = lines_of(rows, row, window.digits());
    const std::int64_t day = day_number(row.date);
    for (const Line& line : lines[at]) {
      // Every day within kMirrorDays is scanned; only cross-currency, same-sign, unused entries
      // count, with no bound on the amount here.
      for (std::int64_t days = -kMirrorDays; days <= kMirrorDays; ++days) {
        auto [begin, end] = on_day(line.other, day + days);
        for (const Booked* b = begin; b != end; ++b)
          if (b->currency != own_currency_ && sign(b->amount) == sign(line.amount) && !window.used(b->id))
            found.push_back(Found{at, &line, b, days < 0 ? -days : days, distance(b->amount, line.amount)});
      }
    }
  }
  // One order for all candidates: nearest day, then nearest amount, then file order, then line,
  // then booked id.
  std::ranges::stable_sort(found, {}, [](const Found& f) { return std::tuple(f.days, f.off, f.at, f.line->line, f.booked->id); });
  std::map<std::size_t, std::vector<const Found*>> by_row;
  std::set<std::pair<std::size_t, std::uint32_t>> answered;  // (pending row, line)
  for (const Found& f : found) {
    // Greedy: a booked entry or a (row, line) already served by a better candidate is passed over.
    if (window.used(f.booked->id) || !answered.emplace(f.at, f.line->line).second) continue;
    window.take(f.booked->id);
    by_row[f.at].push_back(&f);
  }
  for (auto& [at, sides] : by_row) {
    StagedRow& row = rows[pending[at].row];
    auto name_of = [&](std::uint32_t line) {
      return rows.view(row.split_count == 0 ? row.transfer : rows.splits_of(row)[line].transfer);
    };
    const Found& first = *sides.front();
    // Either outcome leaves the row unticked.
    row.include = false;
    // The first side is the row's best, since the sides were collected in sorted order; only a
    // plain row matched on its own day within the spread is a duplicate.
    if (row.split_count == 0 && first.days == 0 && within_spread(first.line->amount, first.booked->amount)) {
      row.status = RowStatus::duplicate;
      row.note = rows.text.add(booked_lines_note(
          {booked_line_text(name_of(0), first.line->amount, first.booked->amount, window.digits())}, false));
      continue;
    }
    // The sides are listed in line order, so the note follows the row's splits.
    std::ranges::sort(sides, {}, [](const Found* f) { return f->line->line; });
    std::vector<std::string> named;
    for (const Found* f : sides)
      named.push_back(fmt::format("{} [{}] {}", f->booked->date, name_of(f->line->line), plain_amount(f->booked->amount, window.digits())));
    std::string note = fmt::format("Looks like {}, the other side of {} booked already", fmt::join(named, "; "),
                                   named.size() == 1 ? "a transfer" : "transfers");
    // A row that dropped lines earlier keeps that note after this one.
    if (pending[at].dropped) fmt::format_to(std::back_inserter(note), ". {}", rows.view(row.note));
    row.status = RowStatus::possible;
    row.note = rows.text.add(note);
  }
}
