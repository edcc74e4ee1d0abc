/*
 * Reads every payee once into a vector and maps each id to its position there; name, key and
 * letters then take that position. Each entry's key and other-script letters are worked out only
 * when first asked for and kept in the entry, so payees that no duplicate check compares are never
 * keyed.
 */
#include "fast_import/payee_names.h"

#include "base/statement.h"
#include "fast_import/import_fingerprint.h"
#include "fast_import/payee_letters.h"

std::expected<PayeeNames, std::string> PayeeNames::read(sqlite3* db) {
  auto stmt = prepare_statement(db, "SELECT id, name FROM payees");
  if (!stmt) return std::unexpected(stmt.error());
  PayeeNames names;
  int rc;
  while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
    // The position is taken before push_back, so it is the index the entry is about to get. For a
    // repeated id, emplace keeps the first position.
    names.positions_.emplace(sqlite3_column_int64(stmt->get(), 0), static_cast<std::int32_t>(names.entries_.size()));
    names.entries_.push_back(Entry{column_text(stmt->get(), 1), std::nullopt, std::nullopt});
  }
  // The loop also stops on any step result other than a row, so a failed step is told apart from
  // the end of the rows here.
  if (rc != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db)));
  return names;
}

std::int32_t PayeeNames::position_of(std::int64_t id) const {
  auto it = positions_.find(id);
  return it == positions_.end() ? -1 : it->second;
}

const std::string& PayeeNames::key(std::int32_t position) {
  // The position must come from position_of and not be -1; it indexes the vector unchecked.
  Entry& entry = entries_[position];
  if (!entry.key) entry.key = payee_key(entry.name);
  return *entry.key;
}

const std::string& PayeeNames::letters(std::int32_t position) {
  Entry& entry = entries_[position];
  if (!entry.letters) entry.letters = other_script_letters(entry.name);
  return *entry.letters;
}
