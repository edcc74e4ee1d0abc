/*
 * Warns of alone transfer lines whose other side the named account, in the same currency, appears
 * to hold already. A first pass groups the lines by the account they name and runs one query per
 * account over the span of those lines' dates, widened by kMirrorDays on each side. The query's
 * entries are collected by account and booked amount. A second pass walks the lines in file order
 * and picks, for each, the nearest entry not yet named. It then appends a warning built from the
 * account, the amount, the entry's payee and its date.
 */
#include "fast_import/booked_mirrors.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/day_number.h"
#include "fast_import/import_amount.h"
#include "fast_import/text_space.h"

namespace {

// The account's bank entries of the lines' opposite amounts within a few days of their dates, by id.
constexpr std::string_view kNearQuery =
    "SELECT t.id, t.date, t.amount, p.name FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id "
    "WHERE t.account_id = ?1 AND t.inv_id IS NULL AND t.date BETWEEN date(?2, ?4) AND date(?3, ?5) "
    "AND t.amount IN (SELECT value FROM json_each(?6)) ORDER BY t.id";

// One entry the query returned; `day` is its date as a day number, so the distance between two
// dates is a plain subtraction.
struct BookedEntry {
  std::int64_t id;
  std::string date;
  std::int64_t day;
  std::string payee;
};

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string bound here may be gone before
// the statement steps.
void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::expected<void, std::string> warn_booked_mirrors(sqlite3* db, const std::unordered_map<std::string, BookAccount>& books,
                                                     const std::vector<AloneLine>& alone, std::vector<std::string>& warnings) {
  // The account of the books a line names, when it is kept in the line's currency.
  auto named = [&](const AloneLine& line) -> const BookAccount* {
    auto it = books.find(line.other);
    return it != books.end() && it->second.currency == line.currency ? &it->second : nullptr;
  };
  // Keyed by the account's address inside `books`, so each account is queried once however many
  // lines name it.
  std::map<const BookAccount*, std::vector<const AloneLine*>> to_account;
  for (const AloneLine& line : alone)
    if (const BookAccount* other = named(line)) to_account[other].push_back(&line);
  // By account and amount, each list by id.
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<BookedEntry>> booked;
  for (const auto& [account, lines] : to_account) {
    auto stmt = prepare_statement(db, kNearQuery);
    if (!stmt) return std::unexpected(stmt.error());
    // The date strings are compared as text; the one range from the earliest line's date to the
    // latest covers every line of this account.
    auto [first, last] = std::ranges::minmax(lines, {}, &AloneLine::date);
    std::vector<std::int64_t> amounts;
    // The entries sought carry the lines' opposite amounts: a line of 5000 looks for -5000, bound
    // as a JSON array that json_each reads back.
    for (const AloneLine* line : lines) amounts.push_back(-line->minor);
    sqlite3_bind_int64(stmt->get(), 1, account->id);
    bind_text(stmt->get(), 2, first->date);
    bind_text(stmt->get(), 3, last->date);
    bind_text(stmt->get(), 4, fmt::format("-{} days", kMirrorDays));
    bind_text(stmt->get(), 5, fmt::format("+{} days", kMirrorDays));
    bind_text(stmt->get(), 6, fmt::format("[{}]", fmt::join(amounts, ",")));
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
      std::string date = column_text(stmt->get(), 1);
      std::int64_t day = day_number(date);
      // Grouped by account and booked amount, the key the second pass looks up with the negated
      // line amount; ORDER BY t.id keeps each list in id order.
      booked[{account->id, sqlite3_column_int64(stmt->get(), 2)}].push_back(
          BookedEntry{sqlite3_column_int64(stmt->get(), 0), std::move(date), day, column_text(stmt->get(), 3)});
    }
    // The loop stops on any result other than a row; only SQLITE_DONE means every entry was read.
    if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  }
  // Ids already named in a warning: an entry is named for one line only, the first in file order
  // that finds it nearest.
  std::unordered_set<std::int64_t> told;
  for (const AloneLine& line : alone) {
    const BookAccount* other = named(line);
    if (!other) continue;
    auto near = booked.find({other->id, -line.minor});
    if (near == booked.end()) continue;
    std::int64_t day = day_number(line.date);
    // Absolute day difference; the query's range spans all of an account's lines, so entries near
    // other lines are filtered out here.
    auto distance = [day](const BookedEntry& e) { return e.day > day ? e.day - day : day - e.day; };
    const BookedEntry* nearest = nullptr;
    for (const BookedEntry& e : near->second)
      if (distance(e) <= kMirrorDays && !told.contains(e.id) && (!nearest || distance(e) < distance(*nearest)))
        nearest = &e;
    if (!nearest) continue;
    told.insert(nearest->id);
    std::string entry = fmt::format("{} {}", other->name, plain_amount(-line.minor, currency_digits(other->currency)));
    // The payee is trimmed, and an empty or blank payee adds nothing to the entry's text.
    if (std::string_view payee = trim(nearest->payee); !payee.empty()) fmt::format_to(std::back_inserter(entry), " {}", payee);
    warnings.push_back(other_side_booked_already(line, entry, nearest->date));
  }
  return {};
}
