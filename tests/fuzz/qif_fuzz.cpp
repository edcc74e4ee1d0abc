// The host's QIF road under hostile input: any bytes, taken as a file's content, go through the
// reader's decoding, the parse in one pass and in pieces, and staging against a data file that
// has accounts, transactions and import rules. libFuzzer drives it (scripts/fuzz); the test
// qif_fuzz_replay runs the kept inputs through it in every test run. What must hold of any input:
// no crash, no hang, bounded memory, the same result whatever the number of pieces, and no
// message but the reader's own. A broken expectation aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/connection.h"
#include "base/date_text.h"
#include "base/statement.h"
#include "base/utf8.h"
#include "data_files/final_schema.h"
#include "fast_import/file_text.h"
#include "fast_import/import_warnings.h"
#include "fast_import/qif_parse.h"
#include "fast_import/stage_import.h"

#include "../host/staged_row_texts.h"

namespace {

// Rows staging can match: names in two cases, transactions for the duplicate windows (one with
// a fingerprint), a transfer's other side, and rules of each kind.
constexpr const char* kBooks =
    "INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking'), (2, 'savings', 'savings');"
    "INSERT INTO categories (id, name) VALUES (1, 'Food');"
    "INSERT INTO categories (id, name, parent_id) VALUES (2, 'Dining', 1);"
    "INSERT INTO payees (id, name) VALUES (1, 'Shop'), (2, 'Employer');"
    "INSERT INTO transactions (account_id, date, amount, payee_id, import_fp) VALUES"
    " (1, '2024-01-15', -1250, 1, NULL), (1, '2024-01-16', 250000, 2, '0badf00d'),"
    " (2, '2024-01-20', 5000, NULL, NULL), (1, '2024-01-20', -5000, NULL, NULL);"
    "INSERT INTO rules (match, pattern, rename, category_id, tags, sort) VALUES"
    " ('contains', 'shop', 'Shop', 2, 'errand, weekly', 1), ('starts', 'EMP', NULL, NULL, 'pay', 2),"
    " ('equals', 'x', 'X', NULL, NULL, 3);";

void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken expectation: %s\n", what);
  std::abort();
}

sqlite3* books() {
  static SqliteHandle db = [] {
    sqlite3* raw = nullptr;
    expect(sqlite3_open(":memory:", &raw) == SQLITE_OK, "the books open");
    SqliteHandle handle(raw);
    expect(run_script(raw, final_schema_sql()).has_value(), "the schema is made");
    expect(run_script(raw, kBooks).has_value(), "the books are written");
    return handle;
  }();
  return db.get();
}

// The reader checks a text of 1 MiB or more for UTF-8 in pieces on several threads; the input
// repeated to that size must be judged as a whole is, and text of another code page must come
// out whole, as UTF-8 without NUL characters.
void check_large_decoding(std::string_view bytes) {
  std::string large;
  while (large.size() < kQifParallelBytes) large += bytes;
  const std::string text = qif_text_from_bytes(large).text;
  expect(is_valid_utf8(text) && text.find('\0') == std::string::npos, "the text is UTF-8 without NUL");
  if (large.starts_with("\xFF\xFE") || large.starts_with("\xFE\xFF")) return;
  std::string kept = large;
  std::erase(kept, '\0');
  if (is_valid_utf8(large)) {
    expect(text == kept, "valid UTF-8 is taken unchanged but for its NULs");
    return;
  }
  // As Windows-1252 each high byte takes two bytes or more; as UTF-8 but for a few bytes, each
  // stray one becomes a character of three.
  expect(text.size() >= kept.size(), "any other text is read whole");
}

void check_parsed(const ParsedQif& parsed) {
  std::size_t owned = 0;
  for (const auto& account : parsed.accounts) {
    expect(account.name || account.rows > 0, "every account is named or owns rows");
    owned += account.rows;
  }
  expect(owned == parsed.rows.size(), "the accounts own every row");
  for (const auto& row : parsed.rows) {
    expect(row.account < parsed.accounts.size(), "a row's account exists");
    expect(is_date_text(date_text(row.date)), "a row's date is a real YYYY-MM-DD date");
    expect(row.cleared == 0 || row.cleared == 'c' || row.cleared == 'R', "a row's cleared status is known");
  }
  expect(parsed.warnings.size() <= kKeptWarnings + 2, "the warnings are kept within their number");
  for (const auto& warning : parsed.warnings) {
    bool skipped = warning.starts_with("Skipped record in ") || warning.starts_with("Skipped empty record in ");
    bool amount = warning.starts_with("Unreadable amount \"") || warning.starts_with("Amount \"") ||
                  (warning.starts_with("Split lines of ") && warning.ends_with(", is left uncategorised"));
    bool cut = warning.starts_with("Line \"") && warning.ends_with("\" cut to its first 10,000 characters");
    bool unread = warning.starts_with("Skipped ") && warning.ends_with("\", a section this program does not read");
    bool years = warning.starts_with("Date of ") && warning.ends_with(": left unticked");
    expect(skipped || amount || cut || unread || years || warning.starts_with("\u2026 and "), "a warning is the reader's own");
  }
}

void check_staged(const ParsedQif& parsed, const StagedImport& staged) {
  const StageSummary& s = staged.summary;
  std::size_t left_out_rows = 0;
  for (const LeftOutAccount& account : s.left_out) left_out_rows += account.rows;
  expect(s.total + left_out_rows == parsed.rows.size() && staged.rows.size() == s.total,
         "staging keeps every row but those it leaves out with an investment account");
  expect(s.new_rows + s.duplicate + s.possible + s.counterpart == s.total, "every row has one status");
  // Then come the pairing's own, of the transfers' choices.
  expect(s.warnings.size() >= parsed.warnings.size() &&
             std::equal(parsed.warnings.begin(), parsed.warnings.end(), s.warnings.begin()) &&
             s.unsupported == parsed.unsupported,
         "staging passes the warnings on");
  expect(staged.accounts.size() + s.left_out.size() == parsed.accounts.size(),
         "staging keeps every account or leaves it out");
  for (const auto& row : staged.rows) {
    expect(row.account < staged.accounts.size(), "a staged row's account exists");
    expect(row.status <= RowStatus::counterpart, "a staged row's status is known");
  }
}

}  // namespace

// The first byte chooses the date order, the number of pieces and (its high bit) the check of a
// large text's decoding; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QifDateOrder order = data[0] % 3;
  const unsigned pieces = 2 + data[0] / 3 % (kQifMaxPieces - 1);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 0x80) != 0 && !bytes.empty()) check_large_decoding(bytes);
  const std::string text = qif_text_from_bytes(bytes).text;
  expect(is_valid_utf8(text), "the text is UTF-8");

  ParsedQif parsed = parse_qif(text, order);
  check_parsed(parsed);
  std::string_view body = text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  expect(parsed_texts(parse_qif_in_pieces(std::string(body), order, pieces)) == parsed_texts(parsed),
         "pieces give the result of one pass");

  auto staged = stage_import(books(), ParsedQif(parsed), 0, [](std::string_view, double) {});
  expect(staged.has_value(), "staging succeeds");
  check_staged(parsed, *staged);
  return 0;
}
