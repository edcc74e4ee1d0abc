/*
 * Checks the QIF field readers straight against tables of input text and expected results, with no
 * host or data file involved: dates under a given field order with a two-digit year pivot, amounts
 * in hundredths under either decimal mark, category text split into category, transfer and class,
 * and section headers, section kinds and account types. Every table case calls the reader
 * directly, and a failing case prints its input so the row that broke can be found.
 */
#include "fast_import/qif_fields.h"

#include <gtest/gtest.h>

#include "fast_import/qif_section.h"

TEST(QifDate, ReadsFastAndGeneralFormsWithTheYearPivot) {
  struct Case {
    const char* text;
    QifDateOrder order;
    std::optional<std::string> expected;
  };
  // The pivot shows in "12.25.49" giving 2049 and "12.25.50" giving 1950. Leap years follow the
  // century rule: 2/29/1900 is refused and 2/29/2000 is read. Order 1 reads 31/12/2023 as day then
  // month, and order 2 reads "24/1/5" year first. Trailing text such as "1/5/24x" makes the whole
  // date unreadable.
  const Case cases[] = {
      {"1/5/24", 0, "2024-01-05"},          {"1/15'99", 0, "1999-01-15"},
      {"1/ 5/2024", 0, "2024-01-05"},       {"2024-01-05T10:00", 0, "2024-01-05"},
      {"20240105", 0, "2024-01-05"},        {"2024/1/5", 0, "2024-01-05"},
      {"2024/1/5", 1, "2024-01-05"},        {"2024/1/5", 2, "2024-01-05"},
      {"31/12/2023", 0, std::nullopt},      {"31/12/2023", 1, "2023-12-31"},
      {"24/1/5", 2, "2024-01-05"},          {"12.25.49", 0, "2049-12-25"},
      {"12.25.50", 0, "1950-12-25"},        {"1/5/100", 0, "0100-01-05"},
      {"2/29/2023", 0, std::nullopt},       {"2/29/2024", 0, "2024-02-29"},
      {"2/29/1900", 0, std::nullopt},       {"2/29/2000", 0, "2000-02-29"},
      {"2023-13-01", 0, std::nullopt},      {"2023-02-30x", 0, std::nullopt},
      {"  3/4/24  ", 1, "2024-04-03"},      {"13/45/2020", 0, std::nullopt},
      {"", 0, std::nullopt},                {"1/5/24x", 0, std::nullopt},
      {"1'5'24", 0, std::nullopt},          {"12345/1/1", 0, std::nullopt},
      // The page's rule: a year written with three or four digits stands as written, and a date
      // before the year 100 is none.
      {"0001-01-01", 0, std::nullopt},      {"00010101", 0, std::nullopt},
      {"1/1/0001", 0, std::nullopt},        {"1/1/0001", 1, std::nullopt},
      {"0049/1/5", 0, std::nullopt},        {"0050/1/5", 1, std::nullopt},
      {"049/1/5", 2, std::nullopt},         {"0099-12-31", 0, std::nullopt},
      {"0100-01-01", 0, "0100-01-01"},      {"1/1/01", 0, "2001-01-01"},
      {"49/1/5", 2, "2049-01-05"},          {"1/1/0100", 1, "0100-01-01"},
  };
  // The order is printed too, because the same text can read differently under each order.
  for (const auto& c : cases) EXPECT_EQ(parse_qif_date(c.text, c.order), c.expected) << c.text << " order " << c.order;
}

TEST(QifAmount, ReadsHundredthsInEveryForm) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<std::int64_t> expected;
  };
  // A lone comma followed by three digits groups thousands ("1,234" gives 123400), while other
  // lone commas are decimal marks ("1,5" gives 150). A third decimal rounds half up ("0.125" gives
  // 13). "(-5)" gives 500 because the brackets and the minus cancel out.
  const Case cases[] = {
      {"12.34", 1234},        {"-12.34", -1234},      {"1.5", 150},         {"7", 700},
      {"1,234.56", 123456},   {"1.234,56", 123456},   {"1,5", 150},         {"(12.00)", -1200},
      {"12.00-", -1200},      {"$ 1 2", 1200},        {"-$5", -500},        {"1,234", 123400},
      {"abc", std::nullopt},  {"", std::nullopt},     {std::nullopt, std::nullopt},
      {".", std::nullopt},    {".5", 50},             {"+3", 300},          {"\u20AC 3,50", 350},
      {"0.125", 13},          {"  42.1 ", 4210},      {"1.2.3", std::nullopt},
      {"12345678901234", 1234567890123400},           {"1.234.567,8", 123456780},
      {"(-5)", 500},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_qif_amount(c.text), c.expected) << c.text.value_or("<absent>");
}

// The page's rule: an amount beyond what a script number holds exactly is unreadable, never
// saturated or rounded; commas that group no thousands are dropped, and the reading is doubted.
TEST(QifAmount, ReadsAsThePageReads) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> expected;
    // Set when commas were dropped that did not group thousands, so the caller can doubt the
    // amount.
    bool loose_commas;
  };
  // 9007199254740991 is 2^53 − 1, the largest integer a script number holds exactly, so
  // "90071992547409.92", one hundredth above it, is unreadable.
  const Case cases[] = {
      {"99999999999999999999", std::nullopt, false}, {"12345678901234567", std::nullopt, false},
      {std::string(400, '9'), std::nullopt, false},  {"90071992547409.91", 9007199254740991, false},
      {"-90071992547409.91", -9007199254740991, false}, {"90071992547409.92", std::nullopt, false},
      {"1,2,3", 12300, true},                          {"12,34,567.8", 123456780, true},
      {",5", 500, true},                               {"1234,567", 123456700, true},
      {"$ 1,234,567.", 123456700, false},              {"(1,234)", -123400, false},
      {"1,5", 150, false},                             {"1.234,56", 123456, false},
  };
  for (const auto& c : cases) {
    QifAmountReading reading = read_qif_amount(c.text);
    EXPECT_EQ(reading.hundredths, c.expected) << c.text;
    EXPECT_EQ(reading.loose_commas, c.loose_commas) << c.text;
  }
}

TEST(QifCategory, SplitsCategoryTransferAndClass) {
  struct Case {
    std::optional<std::string_view> text;
    QifCategoryParts expected;
  };
  // A "[" with no closing bracket stays a plain category. An empty "[]" names no transfer, and
  // spaces around the parts are trimmed.
  const Case cases[] = {
      {"Food:Dining/Trip", {"Food:Dining", std::nullopt, "Trip"}},
      {"[Savings]", {std::nullopt, "Savings", std::nullopt}},
      {" [ Savings ] / ", {std::nullopt, "Savings", std::nullopt}},
      {"[]", {std::nullopt, std::nullopt, std::nullopt}},
      {"[", {"[", std::nullopt, std::nullopt}},
      {"/Trip", {std::nullopt, std::nullopt, "Trip"}},
      {std::nullopt, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_qif_category(c.text), c.expected) << c.text.value_or("<absent>");
}

TEST(QifSection, HeadersKindsAndAccountTypes) {
  // The first argument is the current section: "!Option" and "!Clear" lines keep it, and a bare
  // "!" clears it. "!Account" and other headers become the lowercased name after "!" or "!Type:".
  EXPECT_EQ(parse_qif_header("", "!Type:Bank "), "bank");
  EXPECT_EQ(parse_qif_header("", "!TYPE: Oth A"), "oth a");
  EXPECT_EQ(parse_qif_header("bank", "!Account"), "account");
  EXPECT_EQ(parse_qif_header("bank", "!Option:AutoSwitch"), "bank");
  EXPECT_EQ(parse_qif_header("bank", "!Clear:AutoSwitch"), "bank");
  EXPECT_EQ(parse_qif_header("bank", "!"), "");
  EXPECT_EQ(parse_qif_header("bank", "!Type:Memorized"), "memorized");
  EXPECT_EQ(parse_qif_header("bank", "!Something"), "something");

  // Headers with no transactions, investments or prices to read, such as "class", fall to none.
  EXPECT_EQ(classify_qif_section("ccard"), QifSectionKind::transactions);
  EXPECT_EQ(classify_qif_section("security"), QifSectionKind::investment);
  EXPECT_EQ(classify_qif_section("prices"), QifSectionKind::prices);
  EXPECT_EQ(classify_qif_section(""), QifSectionKind::none);
  EXPECT_EQ(classify_qif_section("class"), QifSectionKind::none);

  // "403(b)" maps to nothing while "401(k)/403(b)" maps to investment, so the whole trimmed name
  // is what must match.
  EXPECT_EQ(map_qif_account_type(" Bank "), "checking");
  EXPECT_EQ(map_qif_account_type("CCard"), "credit");
  EXPECT_EQ(map_qif_account_type("401(k)/403(b)"), "investment");
  EXPECT_EQ(map_qif_account_type("403(b)"), std::nullopt);
  EXPECT_EQ(map_qif_account_type("Oth L"), "liability");
}
