/*
 * Drives the QIF parser over literal texts and checks staged rows, splits, accounts, categories,
 * unsupported counts and the exact wording of warnings. parse copies its view and reads dates in
 * order 0, which reads "1/5/24" as 2024-01-05; row resolves a row's text references into
 * comparable strings. Most of the later tests run parse_qif_in_pieces with several piece counts
 * and require each result to equal the single-pass one, so cutting the text must never change
 * rows, counts or warnings. Generated and repeated texts exercise limits on line length, warning
 * counts and row capacity.
 */
#include "fast_import/qif_parse.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fast_import/book_years.h"
#include "fast_import/qif_long_line.h"
#include "qif_gen.h"
#include "staged_row_texts.h"

namespace {

// parse_qif takes an owned string, so the view is copied.
ParsedQif parse(std::string_view text, QifDateOrder order = 0) { return parse_qif(std::string(text), order); }

// row_texts looks up each TextRef of row i in the rows' text store.
RowTexts row(const ParsedQif& parsed, std::size_t i) { return row_texts(parsed.rows, parsed.rows[i]); }

}  // namespace

TEST(QifParse, ReadsRowFieldsSplitsAndTags) {
  // The first record has two P lines and a tag after "/" in L; the second has only U, an E before
  // any S, and a blank E following the first split's memo.
  auto parsed = parse(
      "!Type:Bank\n"
      "D1/5/24\nT-1,234.56\nP  Joe's Cafe  \nPSecond payee\nMLunch\nN101\nC*\nLFood:Dining/Trip\n^\n"
      "D1/6/24\nU-80.00\nEearly memo\nLGroceries\nSFood/Trip\nEfood memo\n$-30\nE  \nS[Savings]/Home\n$-50\n^\n");
  ASSERT_EQ(parsed.rows.size(), 2u);
  const RowTexts first = row(parsed, 0);
  EXPECT_EQ(first.date, "2024-01-05");
  // Amounts are kept in hundredths: "-1,234.56" becomes -123456.
  EXPECT_EQ(parsed.rows[0].amount, -123456);
  EXPECT_EQ(first.payee, "Joe's Cafe");  // first value of a code wins
  EXPECT_EQ(first.memo, "Lunch");
  EXPECT_EQ(first.num, "101");
  // "C*" is kept as "c".
  EXPECT_EQ(first.cleared, "c");
  EXPECT_EQ(first.category, "Food:Dining");
  EXPECT_EQ(first.tags, std::vector<std::string>{"Trip"});
  EXPECT_EQ(first.status, "new");
  EXPECT_TRUE(parsed.rows[0].include);

  const RowTexts second = row(parsed, 1);
  EXPECT_EQ(parsed.rows[1].amount, -8000);  // U when there is no T
  EXPECT_EQ(second.memo, std::nullopt);  // an E before the first S is no memo
  const std::vector<SplitTexts> splits = {{"Food", std::nullopt, std::nullopt, -3000},
                                          {std::nullopt, "Savings", std::nullopt, -5000}};
  EXPECT_EQ(second.splits, splits);  // the later E overwrote the split memo with blank text
  EXPECT_EQ(second.tags, (std::vector<std::string>{"Trip", "Home"}));
  // With no !Account header the Bank section gives one unnamed checking account.
  ASSERT_EQ(parsed.accounts.size(), 1u);
  EXPECT_EQ(parsed.accounts[0].name, std::nullopt);
  EXPECT_EQ(parsed.accounts[0].type, "checking");
  EXPECT_EQ(parsed.accounts[0].rows, 2u);
}

// A split entry keeps its total and its lines; a difference becomes one more line without a
// category. The page's QIF reader balances the same entries alike (qifReader.test.ts).
TEST(QifParse, KeepsTheTotalOfASplitEntryAndBalancesItsLines) {
  struct Case {
    const char* lines;
    std::int64_t amount;
    std::vector<std::int64_t> splits;
    const char* warning;
  };
  // Worked: -40.00 + -25.00 = -65.00 against a total of -60.00 leaves 5.00, staged as a 500 line.
  // With U10 and one 12.50 line the difference is -2.50. Without a total, or with a blank T, the
  // total is taken from the lines. The last case keeps T1 with no balancing line and no warning
  // though its lines are far larger.
  const Case cases[] = {
      {"T-60.00\nPHARDWARE\nSHome:Repairs\n$-40.00\nSHome:Garden\n$-25.00", -6000, {-4000, -2500, 500},
       "Split lines of HARDWARE on 2024-03-08 add up to -65.00, its total is -60.00: the difference, 5.00, is left "
       "uncategorised"},
      {"T-60.00\nSHome\n$-40.00\nSGarden\n$-20.00", -6000, {-4000, -2000}, nullptr},
      {"U10\nSPay\n$12.50", 1000, {1250, -250},
       "Split lines of an entry on 2024-03-08 add up to 12.50, its total is 10.00: the difference, -2.50, is left "
       "uncategorised"},
      {"PNo total\nSFood\n$-12.50\nSFuel\n$-7.50", -2000, {-1250, -750}, nullptr},
      {"T \nSFood\n$-3", -300, {-300}, nullptr},
      {"T1\nSBig\n$50000000000000\nSBig\n$50000000000000", 100, {5'000'000'000'000'000, 5'000'000'000'000'000}, nullptr},
  };
  for (const Case& c : cases) {
    // Each case shares one header and a month-first date read as 2024-03-08, the date the warnings
    // name.
    auto parsed = parse(std::string("!Type:Bank\nD03/08/2024\n") + c.lines + "\n^\n");
    ASSERT_EQ(parsed.rows.size(), 1u) << c.lines;
    const RowTexts r = row(parsed, 0);
    EXPECT_EQ(r.amount, c.amount) << c.lines;
    std::vector<std::int64_t> splits;
    std::vector<SplitTexts> uncategorised;
    for (const SplitTexts& split : r.splits) {
      splits.push_back(split.amount);
      if (!split.category) uncategorised.push_back(split);
    }
    EXPECT_EQ(splits, c.splits) << c.lines;
    // The file's lines all name a category: only the difference's line has none.
    std::vector<SplitTexts> difference;
    // A warning means one extra line, the last, holding the difference and no category, transfer
    // or memo.
    if (c.warning) difference.push_back(SplitTexts{std::nullopt, std::nullopt, std::nullopt, c.splits.back()});
    EXPECT_EQ(uncategorised, difference) << c.lines;
    EXPECT_EQ(parsed.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.lines;
  }
}

TEST(QifParse, ClearedCodesAndAmountFallbacks) {
  struct Case {
    const char* lines;
    std::string cleared;
    std::int64_t amount;
  };
  // "*", "c" and "C" clear; "X" and "R" reconcile; "x", "r" and "**" give nothing. An unreadable T
  // gives 0 even beside U5: U is read only when there is no T.
  const Case cases[] = {
      {"C*\nT1", "c", 100},     {"Cc\nT1", "c", 100},  {"CC\nT1", "c", 100},   {"CX\nT1", "R", 100},
      {"CR\nT1", "R", 100},     {"Cx\nT1", "", 100},   {"Cr\nT1", "", 100},    {"C**\nT1", "", 100},
      {"Tabc\nU5", "", 0},      {"U5", "", 500},       {"", "", 0},
  };
  for (const auto& c : cases) {
    // A CCard section and an ISO date, read whatever the date order.
    auto parsed = parse(std::string("!Type:CCard\nD2024-02-03\n") + c.lines + "\n^\n");
    ASSERT_EQ(parsed.rows.size(), 1u) << c.lines;
    EXPECT_EQ(row(parsed, 0).cleared, c.cleared) << c.lines;
    EXPECT_EQ(parsed.rows[0].amount, c.amount) << c.lines;
  }
}

TEST(QifParse, SkipsBadDatesWithWarningsAndReadsOn) {
  // A bad date, a record without D and a bare "^" each warn and are skipped; the record after them
  // is still read, as 300.
  auto parsed = parse("!Type:Bank\nD13/45/2020\nT1\n^\nT2\nPNo date\n^\n^\nD1/2/24\nT3\n^\n");
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{"Skipped record in bank: Bad date \"13/45/2020\"",
                                                       "Skipped record in bank: it has no date (no \"D\" line)",
                                                       "Skipped empty record in bank (\"^\" with nothing before it)"}));
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].amount, 300);
}

// The page's readers give these files the same warnings (qifReader.test.ts).
TEST(QifParse, WarnsOfUnreadableAmountsAndOfCommasThatGroupNoThousands) {
  // 400 nines and an 18-digit whole part are unreadable, become 0 and stay unticked; "1,2,3" is
  // read as 123.00 with a warning while "1,234.5" is not warned of. A blank T stays ticked with no
  // warning.
  auto parsed = parse("!Type:Bank\nD1/1/24\nT" + std::string(400, '9') +
                      "\nPAcme\n^\n"
                      "D1/2/24\nT123456789012345678.90\nS\n$1,2,3\nS\n$1,234.5\n^\n"
                      "D1/3/24\nT-1,23,4\n^\nD1/4/24\nT \n^\n");
  ASSERT_EQ(parsed.rows.size(), 4u);
  EXPECT_EQ(parsed.rows[0].amount, 0);
  EXPECT_EQ(parsed.rows[1].amount, 0);
  EXPECT_EQ(row(parsed, 1).splits[0].amount, 12300);
  EXPECT_EQ(row(parsed, 1).splits[1].amount, 123450);
  EXPECT_EQ(row(parsed, 1).splits[2].amount, -135750);  // ticked, it is written as 0
  EXPECT_EQ(parsed.rows[2].amount, -123400);
  // Not included unless the user includes them: no 0.00 entry is written unasked.
  std::vector<bool> included;
  for (const StagedRow& r : parsed.rows) included.push_back(r.include);
  // Rows 0 and 1 carry unreadable totals; row 3 has a blank one and is ticked.
  EXPECT_EQ(included, (std::vector<bool>{false, false, true, true}));
  const std::string unticked = ": left unticked (imported as 0 if ticked)";
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{
                                 "Unreadable amount \"" + std::string(40, '9') + "\u2026\" on 2024-01-01 (Acme)" + unticked,
                                 "Unreadable amount \"123456789012345678.90\" on 2024-01-02" + unticked,
                                 "Amount \"1,2,3\" on 2024-01-02 read as 123.00",
                                 "Split lines of an entry on 2024-01-02 add up to 1357.50, its total is 0.00: the "
                                 "difference, -1357.50, is left uncategorised",
                                 "Amount \"-1,23,4\" on 2024-01-03 read as -1234.00",
                             }));
}

// Digits past the hundredths are rounded as the page rounds them, and the page's readers warn alike
// (roundedAmounts.test.ts); trailing zeros lose nothing.
TEST(QifParse, WarnsOfAmountsRoundedToHundredths) {
  // Rounding is half away from zero: -12.345 becomes -1235. -12.3400 loses only zeros and is not
  // warned of. The two split lines both round to -5.00 and sum to the -10 total, so no balancing
  // line is added.
  auto parsed = parse(
      "!Type:Bank\nD1/5/24\nT-12.345\nPAcme\n^\nD1/6/24\nT-12.3400\nPZeros\n^\n"
      "D1/7/24\nT-10\nSFood\n$-4.9999\nSFuel\n$-5.0001\n^\nD1/8/24\nT(1,2,3.456)\n^\n");
  ASSERT_EQ(parsed.rows.size(), 4u);
  std::vector<std::int64_t> amounts;
  for (const StagedRow& r : parsed.rows) amounts.push_back(r.amount);
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{-1235, -1234, -1000, -12346}));
  EXPECT_EQ(row(parsed, 2).splits[0].amount, -500);
  EXPECT_EQ(row(parsed, 2).splits[1].amount, -500);
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{
                                 "Amount \"-12.345\" on 2024-01-05 (Acme) rounded to -12.35 (2 decimals kept)",
                                 "Amount \"-4.9999\" on 2024-01-07 rounded to -5.00 (2 decimals kept)",
                                 "Amount \"-5.0001\" on 2024-01-07 rounded to -5.00 (2 decimals kept)",
                                 "Amount \"(1,2,3.456)\" on 2024-01-08 read as -123.46",
                             }));
}

// A classic Mac file (lines ended by a lone CR) once read as one line: no records at all.
TEST(QifParse, EndsLinesAtLfCrLfAndALoneCr) {
  // The LF text holds accounts, splits, a transfer, categories and one record counted unsupported,
  // so every record kind crosses each line ending.
  const std::string lf =
      "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/5/24\nT-12.50\nPCafe\nSFood\n$-10\nSFuel\n$-2.50\n^\n"
      "D1/6/24\nT100\nL[Savings]\n^\n!Type:Cat\nNFood\nE\n^\n!Type:Invst\nD1/7/24\nNBuy\n^\n";
  // Replaces each LF with the given ending; "\r\r\n" also puts an empty line after every line,
  // which must change nothing.
  auto with_ends = [&](std::string_view end) {
    std::string text;
    for (char c : lf) {
      if (c == '\n')
        text.append(end);
      else
        text.push_back(c);
    }
    return text;
  };
  ParsedTexts expected = parsed_texts(parse(lf));
  ASSERT_EQ(expected.rows.size(), 2u);
  ASSERT_EQ(expected.unsupported, 1u);
  for (const std::string& text : {with_ends("\r\n"), with_ends("\r"), with_ends("\r\r\n")}) {
    EXPECT_EQ(parsed_texts(parse(text)), expected) << text;
    // Cuts between pieces must respect all three endings too.
    for (unsigned pieces : {2u, 4u}) EXPECT_EQ(parsed_texts(parse_qif_in_pieces(text, 0, pieces)), expected) << pieces;
  }
}

// A file of millions of empty records once kept a warning each: gigabytes for a file of megabytes.
TEST(QifParse, KeepsTheFirstWarningsAndCountsTheRestByKind) {
  // 150 misgrouped amounts warn each, then 99,999 bare carets warn of empty records. Only 200
  // warnings are kept, 150 amount ones and 50 empty-record ones; the rest are counted by kind:
  // 99,999 - 50 = 99,949 records, and the second batch of 150 amounts.
  std::string loose;
  for (int i = 0; i < 150; ++i) loose += fmt::format("D1/1/24\nT1,2,3\nP{}\n^\n", i);
  std::string text = "!Type:Bank\n" + loose;
  for (int i = 0; i < 99'999; ++i) text += "^\n";
  text += loose;
  ParsedQif single = parse_qif_in_pieces(text, 0, 1);
  ASSERT_EQ(single.warnings.size(), 202u);
  EXPECT_EQ(single.warnings[149], "Amount \"1,2,3\" on 2024-01-01 (149) read as 123.00");
  EXPECT_EQ(single.warnings[150], "Skipped empty record in bank (\"^\" with nothing before it)");
  EXPECT_EQ(single.warnings[200], "\u2026 and 99,949 more records without a date");
  EXPECT_EQ(single.warnings[201], "\u2026 and 150 more doubtful amounts");
  EXPECT_EQ(single.rows.size(), 300u);
  // Three and eight pieces must keep the same 200 warnings and counts.
  for (unsigned pieces : {3u, 8u}) EXPECT_TRUE(parse_qif_in_pieces(text, 0, pieces) == single) << pieces;
}

// "… and 1 more records without a date": the closing line counts as every count of the page does.
TEST(QifParse, ClosingLineCountsOneRecordInTheSingular) {
  for (const auto& [more, closing] : std::vector<std::pair<int, std::string>>{
           {1, "\u2026 and 1 more record without a date"},
           {2, "\u2026 and 2 more records without a date"},
       }) {
    std::string text = "!Type:Bank\n";
    // 201 and 202 bare carets leave 1 and 2 past the 200 kept.
    for (int i = 0; i < 200 + more; ++i) text += "^\n";
    ParsedQif parsed = parse_qif_in_pieces(text, 0, 1);
    ASSERT_EQ(parsed.warnings.size(), 201u) << more;
    EXPECT_EQ(parsed.warnings.back(), closing);
  }
}

// A line of hundreds of megabytes once became a payee of that size. Lines are cut by characters,
// never inside one; the page's reader cuts alike (qifLongLine.test.ts).
TEST(QifParse, CutsLinesLongerThanTheReadersKeep) {
  struct Case {
    const char* name;
    std::string character;
    std::size_t count;
    std::size_t kept;
  };
  const std::string e_acute = "\u00E9";
  // kept counts payee characters; the P code letter makes the line one character longer than the
  // payee.
  const Case cases[] = {
      {"a line just short enough", "x", kQifLineCharacters - 1, kQifLineCharacters - 1},
      {"a line one character too long", "x", kQifLineCharacters, kQifLineCharacters - 1},
      {"two-byte characters that fit though their bytes do not", e_acute, kQifLineCharacters - 1, kQifLineCharacters - 1},
      {"two-byte characters one too many", e_acute, kQifLineCharacters, kQifLineCharacters - 1},
  };
  for (const Case& c : cases) {
    std::string payee;
    for (std::size_t i = 0; i < c.count; ++i) payee += c.character;
    auto parsed = parse("!Type:Bank\nD1/5/24\nT-5\nP" + payee + "\n^\n");
    ASSERT_EQ(parsed.rows.size(), 1u) << c.name;
    // Multiplying by the character's byte size cuts the two-byte é only between characters.
    EXPECT_EQ(row(parsed, 0).payee, payee.substr(0, c.kept * c.character.size())) << c.name;
    std::vector<std::string> warnings;
    if (c.kept < c.count)
      warnings.push_back("Line \"P" + payee.substr(0, 39 * c.character.size()) + "\u2026\" cut to its first 10,000 characters");
    EXPECT_EQ(parsed.warnings, warnings) << c.name;
  }
}

// The page's rule: no date before the year 100; white space is the script engine's, U+FEFF in and
// U+0085 out.
TEST(QifParse, ReadsNoDateBeforeTheYearOneHundredAndTrimsThePagesWhiteSpace) {
  // Years 1 and 99 are refused in every form. U+FEFF before the date and NBSP, U+3000 and U+FEFF
  // around the memo are trimmed, but U+0085 stays in the payee. Year 100 is read, then left
  // unticked.
  auto parsed = parse(
      "!Type:Bank\nD0001-01-01\nT1\n^\nD1/1/0001\nT2\n^\nD0099/12/31\nT3\n^\n"
      "D\uFEFF1/1/0100\nT4\nPEnds in next line\u0085\nM\u00A0spaced\u3000\uFEFF\n^\n");
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{"Skipped record in bank: Bad date \"0001-01-01\"",
                                                       "Skipped record in bank: Bad date \"1/1/0001\"",
                                                       "Skipped record in bank: Bad date \"0099/12/31\"",
                                                       "Date of 0100-01-01 (Ends in next line\u0085) lies outside the "
                                                       "years books hold (1900 to " +
                                                           std::to_string(last_book_year()) + "): left unticked"}));
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(row(parsed, 0).date, "0100-01-01");
  EXPECT_EQ(row(parsed, 0).payee, "Ends in next line\u0085");
  EXPECT_EQ(row(parsed, 0).memo, "spaced");
}

// The page's preview leaves the same entries unticked in the same words (bookYears.test.ts).
TEST(QifParse, LeavesDatesOutsideTheYearsBooksHoldUnticked) {
  // One year past the last the books hold, so only 1950 lies inside 1900 to last_book_year().
  const int far = last_book_year() + 1;
  auto parsed = parse(fmt::format("!Type:Bank\nD01/01/0100\nT-5\nPAcme\n^\nD01/01/{}\nT-5\nPShop\n^\nD01/01/1950\nT-5\nPOld\n^\n", far));
  std::vector<bool> included;
  for (const StagedRow& r : parsed.rows) included.push_back(r.include);
  EXPECT_EQ(included, (std::vector<bool>{false, false, true}));
  const std::string years = fmt::format(" lies outside the years books hold (1900 to {}): left unticked", far - 1);
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{"Date of 0100-01-01 (Acme)" + years,
                                                       fmt::format("Date of {}-01-01 (Shop)", far) + years}));
}

// The staged road offers another date order as the page's preview does: when the chosen one fails
// on some of the file's dates and another reads them all.
TEST(QifParse, TellsOfAnotherDateOrderThatReadsEveryDate) {
  struct Case {
    const char* name;
    std::vector<const char*> dates;
    QifDateOrder chosen;
    std::optional<BetterDateOrder> better;
  };
  // The better order's second value matches the number of dates the chosen order fails on: 2 for
  // 13/02 and 14/02, 1 for "2/13'24". Dates fitting no order, or both, offer nothing, as does
  // "yesterday", which no order reads.
  const Case cases[] = {
      {"a day-first file read month first", {"05/02/2024", "13/02/2024", "14/02/2024"}, 0, BetterDateOrder{1, 2}},
      {"a day-first file read day first", {"05/02/2024", "13/02/2024"}, 1, std::nullopt},
      {"a month-first file read day first", {"02/05/2024", "2/13'24"}, 1, BetterDateOrder{0, 1}},
      {"dates that fit no one order", {"13/02/2024", "02/13/2024"}, 0, std::nullopt},
      {"dates that fit both orders", {"05/02/2024", "06/02/2024"}, 0, std::nullopt},
      {"dates that fit no order at all beside good ones", {"2024-02-05", "yesterday"}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // A Cat record's D line is a description, not a date, and must not sway the date order.
    std::string text = "!Type:Cat\nNFood\nDDaily shopping\n^\n!Type:Bank\n";
    for (const char* date : c.dates) text += fmt::format("D{}\nT-1\n^\n", date);
    for (unsigned pieces : {1u, 3u})
      EXPECT_EQ(parse_qif_in_pieces(text, c.chosen, pieces).better_date_order, c.better) << c.name << " " << pieces;
  }
}

TEST(QifParse, TextFormsGiveTheSameResult) {
  const std::string plain = "!Type:Bank\nD1/5/24\nT-5\nPCaf\xC3\xA9\n^\nD1/6/24\nT7\n^\n";
  std::string crlf;
  for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Drops the final "^\n", so the last record is closed by the end of the text.
  std::string no_final_caret = plain.substr(0, plain.size() - 2);
  auto expected = parsed_texts(parse(plain));
  ASSERT_EQ(expected.rows.size(), 2u);
  EXPECT_TRUE(parsed_texts(parse("\xEF\xBB\xBF" + plain)) == expected);
  EXPECT_TRUE(parsed_texts(parse(crlf)) == expected);
  EXPECT_TRUE(parsed_texts(parse(no_final_caret)) == expected);
  // An open record of split lines only is dropped.
  EXPECT_TRUE(parsed_texts(parse(plain + "S[Open]\n$5\n")) == expected);
}

TEST(QifParse, SectionsDecideWhatRecordsBecome) {
  auto parsed = parse(
      "D1/1/24\nT1\n^\n"  // before any header: dropped silently
      "!Type:Memorized\nD1/1/24\nT1\n^\n"
      "!Type:Class\nNTrip\n^\n"
      "!Account\nNInvest\nTInvst\n^\n"
      "!Type:Invst\nD1/1/24\nNBuy\n^\nD1/2/24\nNSell\n^\n"
      "!Type:Security\nNAcme\n^\n"
      "!Type:Prices\n\"ACME\",12.5,\"1/1/24\"\n\"ACME\",13,\"1/2/24\"\n^\n"
      "!Type:Cat\nNFood\n^\nNSalary\nI\n^\nNFood\nE\n^\n"
      "!Account\nNChecking\nTBank\n^\n"
      "!Type:Bank\nD1/3/24\nT-4\n^\n"
      "!Account\nNSavings\n^\n!Type:Bank\n!Option:AutoSwitch\nD1/4/24\nT4\n^\n"
      "!Account\nNCHECKING\n^\n!Type:Bank\nD1/5/24\nT-6\n^\n");
  EXPECT_EQ(parsed.unsupported, 2u + 1u + 2u);
  EXPECT_EQ(parsed.categories, (std::vector<QifCategoryEntry>{{"Food", false}, {"Salary", true}, {"Food", false}}));
  const std::vector<QifAccountEntry> accounts = {
      {"Invest", "investment", 0, 2}, {"Checking", "checking", 2, 0}, {"Savings", "checking", 1, 0}};
  EXPECT_EQ(parsed.accounts, accounts);
  ASSERT_EQ(parsed.rows.size(), 3u);
  // Account indices follow the accounts list: 0 Invest, 1 Checking, 2 Savings.
  EXPECT_EQ(parsed.rows[0].account, 1u);
  EXPECT_EQ(parsed.rows[1].account, 2u);
  EXPECT_EQ(parsed.rows[2].account, 1u);
  EXPECT_TRUE(parsed.warnings.empty());
}

// The page's QIF reader counts them alike (qifReader.test.ts).
TEST(QifParse, CountsTheRecordsOfSectionsItDoesNotReadByTheHeaderThatOpenedThem) {
  // "!TYPE: CARDNAME " counts under the first Cardname header despite case and spaces, and the
  // bare "^" is no record: Visa, Amex and More make three. Memorized is skipped without a warning,
  // and !Foo counts its unclosed record. The bad-date warning precedes the section counts, which
  // come in order of first appearance.
  auto parsed = parse(
      "!Type:Cardname\nNVisa\n^\nNAmex\n!Option:AutoSwitch\n^\n^\n"
      "!Type:AccounType\nNBank\n^\n"
      "!Type:Bank\nD1/2/24\nT-5\n^\nD13/45/24\n^\n"
      "!TYPE: CARDNAME \nNMore\n^\n!Type:Memorized\nPQuiet\n^\n!Foo\nNbar\n");
  EXPECT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.warnings, (std::vector<std::string>{
                                 "Skipped record in bank: Bad date \"13/45/24\"",
                                 "Skipped 3 records under \"!Type:Cardname\", a section this program does not read",
                                 "Skipped 1 record under \"!Type:AccounType\", a section this program does not read",
                                 "Skipped 1 record under \"!Foo\", a section this program does not read",
                             }));
}

// The page's QIF reader files them alike (qifReader.test.ts).
TEST(QifParse, GivesInvestmentRecordsAfterACashAccountsAnAccountOfTheirOwn) {
  // Investment records after a cash account, named or not, go to one "Imported investments"
  // account. After Broker, an investment account, its own Bank records are filed to it as well.
  auto parsed = parse(
      "!Type:Bank\nD1/2/24\nT-5\n^\n!Type:Invst\nD1/3/24\nNBuy\n^\n"
      "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/4/24\nT-6\n^\n!Type:Invst\nD1/5/24\nNSell\n^\n"
      "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD1/6/24\nNBuy\n^\n!Type:Bank\nD1/7/24\nT7\n^\n"
      "!Type:Invst\nD1/8/24\nNBuy\n^\n");
  const std::vector<QifAccountEntry> accounts = {{std::nullopt, "checking", 1, 0},
                                                 {"Imported investments", "investment", 0, 2},
                                                 {"Checking", "checking", 1, 0},
                                                 {"Broker", "investment", 1, 2}};
  EXPECT_EQ(parsed.accounts, accounts);
}

TEST(QifParse, UnnamedEntryWithoutRowsIsDroppedAndRowsRenumbered) {
  // The leading investment record gives no row, so only Card remains and its row's account index
  // becomes 0.
  auto parsed = parse("!Type:Invst\nD1/1/24\nNBuy\n^\n!Account\nNCard\nTCCard\n^\n!Type:CCard\nD1/2/24\nT-1\n^\n");
  ASSERT_EQ(parsed.accounts.size(), 1u);
  EXPECT_EQ(parsed.accounts[0].name, "Card");
  EXPECT_EQ(parsed.accounts[0].type, "credit");
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].account, 0u);
}

TEST(QifParse, LineRules) {
  // A header does not end the open record; a leading space is a field code; non-ASCII first bytes are ignored.
  auto parsed = parse("!Type:Bank\nD1/1/24\n!Option:X\nT5\n PNot a payee\n\xC3\xA9PIgnored\nPPayee\n^\n");
  ASSERT_EQ(parsed.rows.size(), 1u);
  EXPECT_EQ(parsed.rows[0].amount, 500);
  EXPECT_EQ(row(parsed, 0).payee, "Payee");
}

TEST(QifPieces, PieceCountFollowsSizeAndProcessors) {
  // Under 1,048,576 bytes the text is one piece; from there the count follows processors, capped
  // at 8 here, and 0 processors still give one piece.
  EXPECT_EQ(qif_piece_count(1'048'575, 8), 1u);
  EXPECT_EQ(qif_piece_count(1'048'576, 8), 8u);
  EXPECT_EQ(qif_piece_count(1'048'576, 4), 4u);
  EXPECT_EQ(qif_piece_count(50'000'000, 32), 8u);
  EXPECT_EQ(qif_piece_count(50'000'000, 1), 1u);
  EXPECT_EQ(qif_piece_count(50'000'000, 0), 1u);
}

TEST(QifPieces, ParallelParseEqualsSinglePass) {
  // Seed 7 keeps the generated text fixed, over 3 MiB so several pieces are used, with oddities
  // that produce warnings.
  std::string text = generate_qif(QifGenOptions{.transactions = 60'000, .seed = 7, .oddities = true});
  ASSERT_GT(text.size(), 3u << 20);
  ParsedQif single = parse_qif_in_pieces(text, 0, 1);
  EXPECT_EQ(single.accounts.size(), 6u);
  EXPECT_FALSE(single.warnings.empty());
  EXPECT_EQ(single.unsupported, 2u);
  for (unsigned pieces : {2u, 4u, 8u}) EXPECT_TRUE(parse_qif_in_pieces(text, 0, pieces) == single) << pieces;
}

// Room for the rows is made before they are counted: bounded by the carets alone, a text of
// nothing but caret lines made room for a row per caret, a blow-up a large hostile file turned
// into the end of the program. The room now stays within a few times the text's size.
TEST(QifPieces, RoomForRowsStaysWithinTheTextsSize) {
  std::string text;
  // 32,500 caret lines make 65,000 bytes and no rows.
  for (int i = 0; i < 32'500; ++i) text += "^\n";
  ParsedQif parsed = parse_qif_in_pieces(text, 0, 4);
  EXPECT_TRUE(parsed.rows.empty());
  // Capacity must stay within four times the text's bytes, with four rows of slack.
  EXPECT_LE(parsed.rows.list.capacity() * sizeof(StagedRow), 4 * text.size() + 4 * sizeof(StagedRow));
}

TEST(QifPieces, PiecesStartingInsideAnySectionKeepIt) {
  // Cut points land after "^" lines in account, category, price, transaction and unread sections alike.
  std::string text;
  for (int i = 0; i < 40'000; ++i) {
    // Every iteration repeats each section kind, so piece cuts after "^" lines fall inside all of
    // them.
    text += "!Type:Cat\nNFood\n^\n!Type:Prices\n\"A\",1,\"1/1/24\"\n^\n";
    text += fmt::format("!Account\nNAcct {}\nTBank\n^\n!Type:Bank\nD1/2/24\nT{}\n^\n", i % 3, i);
    // Alternating case still counts under one header: 2 records × 40,000 = 80,000.
    text += fmt::format("!Type:{}\nNVisa\n^\nNAmex\n^\n", i % 2 == 0 ? "Cardname" : "CARDNAME");
  }
  ParsedQif single = parse_qif_in_pieces(text, 0, 1);
  EXPECT_EQ(single.warnings, std::vector<std::string>{
                                 "Skipped 80,000 records under \"!Type:Cardname\", a section this program does not read"});
  for (unsigned pieces : {3u, 8u}) EXPECT_TRUE(parse_qif_in_pieces(text, 0, pieces) == single) << pieces;
}

TEST(QifPieces, RecordsDenserThanTheRoomMadeForThemAreAllKept) {
  // Nine bytes a row, fewer than the parse makes room for; and a text of carets gets no rows.
  std::string text = "!Type:Bank\n";
  // Days cycle 1 to 9: 199,999 mod 9 is 1, so the last row's day is 2.
  for (int i = 0; i < 200'000; ++i) text += fmt::format("D1/{}/24\n^\n", i % 9 + 1);
  for (unsigned pieces : {1u, 4u}) {
    ParsedQif parsed = parse_qif_in_pieces(text, 0, pieces);
    ASSERT_EQ(parsed.rows.size(), 200'000u) << pieces;
    EXPECT_EQ(row(parsed, 199'999).date, "2024-01-02") << pieces;
    EXPECT_EQ(parsed.accounts.at(0).rows, 200'000u) << pieces;
  }
  // 3 MiB of carets without a line ending is one long line and yields no rows.
  EXPECT_EQ(parse_qif_in_pieces(std::string(3u << 20, '^'), 0, 4).rows.size(), 0u);
}
