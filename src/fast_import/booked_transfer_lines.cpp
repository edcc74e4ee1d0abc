#include "fast_import/booked_transfer_lines.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/name_key.h"
#include "base/statement.h"
#include "fast_import/commit_amounts.h"
#include "fast_import/import_amount.h"

namespace {

// A whole entry that is a transfer: one line, with a transfer account, of the entry's amount.
constexpr std::string_view kBookedTransfersQuery =
    "SELECT t.id, t.date, t.amount, a.name FROM transactions t JOIN splits s ON s.txn_id = t.id "
    "JOIN accounts a ON a.id = s.transfer_account_id "
    "WHERE t.account_id = ?1 AND t.date BETWEEN ?2 AND ?3 AND t.inv_id IS NULL AND s.amount = t.amount "
    "AND NOT EXISTS (SELECT 1 FROM splits o WHERE o.txn_id = t.id AND o.id <> s.id) ORDER BY t.id";

}  // namespace

std::string booked_lines_note(const std::vector<std::string>& lines, bool rest) {
  bool one = lines.size() == 1;
  std::string note = fmt::format("{} {} booked already as the other side of {}", one ? "Line" : "Lines",
                                 fmt::join(lines, "; "), one ? "a transfer" : "transfers");
  if (rest) note += fmt::format(": imported without {}", one ? "it" : "them");
  return note;
}

std::expected<BookedTransfers, std::string> BookedTransfers::read(sqlite3* db, std::int64_t account_id, std::string own_key,
                                                                  PackedDate first, PackedDate last) {
  auto stmt = prepare_statement(db, kBookedTransfersQuery);
  if (!stmt) return std::unexpected(stmt.error());
  std::string from = date_text(first), to = date_text(last);
  sqlite3_bind_int64(stmt->get(), 1, account_id);
  sqlite3_bind_text(stmt->get(), 2, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
  sqlite3_bind_text(stmt->get(), 3, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
  BookedTransfers booked;
  booked.own_key_ = std::move(own_key);
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW)
    booked.booked_.push_back(Booked{sqlite3_column_int64(stmt->get(), 0), column_text(stmt->get(), 1),
                                    sqlite3_column_int64(stmt->get(), 2), name_key(column_text_view(stmt->get(), 3))});
  if (rc != SQLITE_DONE) return std::unexpected(sqlite_error(db));
  std::ranges::stable_sort(booked.booked_, {}, &Booked::key);
  return booked;
}

std::optional<BookedTransfers::Dropped> BookedTransfers::drop_lines(StagedRows& rows, StagedRow& row,
                                                                    DuplicateWindow& window) const {
  if (row.split_count == 0) return std::nullopt;
  const std::string date = date_text(row.date);
  auto lines = std::span(rows.splits).subspan(row.first_split, row.split_count);
  std::vector<std::uint8_t> taken(lines.size());
  std::vector<std::string> texts;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const StagedSplit& split = lines[line];
    if (!split.transfer.present()) continue;
    std::string other = name_key(rows.view(split.transfer));
    if (other == own_key_) continue;
    std::int64_t amount = hundredths_in_digits(split.amount, window.digits());
    auto [begin, end] = std::ranges::equal_range(booked_, std::pair(std::string_view(date), amount), {}, &Booked::key);
    auto found = std::find_if(begin, end, [&](const Booked& b) { return b.other == other && !window.used(b.id); });
    if (found == end) continue;
    window.take(found->id);
    taken[line] = 1;
    texts.push_back(fmt::format("[{}] {}", rows.view(split.transfer), plain_amount(amount, window.digits())));
  }
  if (texts.empty()) return std::nullopt;
  if (texts.size() == lines.size()) return Dropped{booked_lines_note(texts, false), true};
  // The kept lines first, in their order; the row's range ends before the dropped ones.
  std::vector<StagedSplit> kept, dropped;
  for (std::size_t line = 0; line < lines.size(); ++line) (taken[line] ? dropped : kept).push_back(lines[line]);
  for (const StagedSplit& split : dropped) row.amount -= split.amount;
  std::ranges::copy(dropped, std::ranges::copy(kept, lines.begin()).out);
  row.split_count = static_cast<std::uint32_t>(kept.size());
  return Dropped{booked_lines_note(texts, true), false};
}
