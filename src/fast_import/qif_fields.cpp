/*
 * Reads QIF field texts. A date is read in all three orders at once, so a caller picks its order
 * and a tally can compare them. An amount first goes through a strict reader of plain signed
 * digits with at most two decimals, then through a looser one that drops spaces and currency signs
 * and decides between a decimal point and a decimal comma. A category text splits into a category
 * or a bracketed transfer, plus the class after a slash.
 */
#include "fast_import/qif_fields.h"

#include <charconv>
#include <cmath>

#include "fast_import/text_space.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads min..max digits at pos; advances pos past them.
std::optional<int> read_number(std::string_view s, std::size_t& pos, std::size_t min, std::size_t max) {
  std::size_t start = pos;
  // The loop stops at max digits, so with max 4 the value cannot overflow. pos moves only over the
  // digits it reads.
  int value = 0;
  while (pos < s.size() && pos - start < max && is_digit(s[pos])) value = value * 10 + (s[pos++] - '0');
  if (pos - start < min) return std::nullopt;
  return value;
}

// Advances past each space that space_length_at finds at pos, until it reports a length of zero.
void skip_spaces(std::string_view s, std::size_t& pos) {
  while (std::size_t n = space_length_at(s, pos)) pos += n;
}

bool read_separator(std::string_view s, std::size_t& pos, std::string_view allowed) {
  if (pos >= s.size() || allowed.find(s[pos]) == std::string_view::npos) return false;
  ++pos;
  return true;
}

// "YYYY[-]MM[-]DD" with anything after the day; none when the text has another shape.
std::optional<std::optional<PackedDate>> parse_fast_date(std::string_view s) {
  // The dashes are optional each on its own: "20240131", "2024-01-31" and "2024-0131" all match,
  // and "2024-01-31T10:00" reads as its date.
  std::size_t pos = 0;
  auto year = read_number(s, pos, 4, 4);
  if (!year || pos != 4) return std::nullopt;
  if (pos < s.size() && s[pos] == '-') ++pos;
  std::size_t month_start = pos;
  auto month = read_number(s, pos, 2, 2);
  if (!month || pos != month_start + 2) return std::nullopt;
  if (pos < s.size() && s[pos] == '-') ++pos;
  auto day = read_number(s, pos, 2, 2);
  if (!day) return std::nullopt;
  // The outer optional is set even when the date itself is invalid. So "2024-02-30" yields three
  // empty readings and never reaches the general reader.
  return make_packed_date(*year, *month, *day);
}

// A year written with one or two digits goes through the pivot; one written longer stands as
// written, so that "0001" is the year 1 (and no date), not 2001.
int written_year(int year, std::size_t digits) {
  // Two-digit years pivot at 50: "24" is 2024, "99" is 1999, "5" is 2005.
  if (digits > 2) return year;
  return year < 50 ? year + 2000 : year + 1900;
}

bool is_decimal_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// The optional "-", 1-13 digits, optional "." with one or two digits.
std::optional<std::int64_t> parse_fast_amount(std::string_view s) {
  // For "-12.5": whole "12" and frac "5" give 1200 + 50, so -1250. At most 13 whole digits keep
  // the value far below the int64 limit. "12." and ".5" fail here and go to the general reader.
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  std::size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (whole.empty() || whole.size() > 13 || !is_decimal_digits(whole)) return std::nullopt;
  if (dot != std::string_view::npos && (frac.empty() || frac.size() > 2 || !is_decimal_digits(frac)))
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  value *= 100;
  if (frac.size() >= 1) value += (frac[0] - '0') * 10;
  if (frac.size() == 2) value += frac[1] - '0';
  return negative ? -value : value;
}

// Digits before a decimal comma: one run of digits, or dot-separated thousands groups.
bool is_comma_integer_part(std::string_view s) {
  // "1.234.567" is three groups. "1234.567" fails because the first group is longer than 3. An
  // empty part fails, so ",50" is not read with a decimal comma.
  if (is_decimal_digits(s)) return true;
  std::size_t groups = 0;
  while (true) {
    std::size_t dot = s.find('.');
    std::string_view group = s.substr(0, dot);
    bool ok = is_decimal_digits(group) && (groups == 0 ? group.size() <= 3 : group.size() == 3);
    if (!ok) return false;
    ++groups;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return groups >= 2;
}

// Sets length to the bytes to skip: a space, or a dollar, pound, yen or euro sign wherever it
// stands in the text.
bool is_removed_amount_char(std::string_view s, std::size_t pos, std::size_t& length) {
  if ((length = space_length_at(s, pos))) return true;
  for (std::string_view symbol : {"$", "\u00A3", "\u00A5", "\u20AC"}) {
    if (s.substr(pos).starts_with(symbol)) {
      length = symbol.size();
      return true;
    }
  }
  return false;
}

constexpr auto kLargestExact = static_cast<double>(kLargestExactHundredths);

// Commas that group thousands before an optional point ("1,234,567.8").
bool has_thousands_commas(std::string_view s) {
  std::size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (!fraction.empty() && !is_decimal_digits(fraction)) return false;
  // For "1,234,567.8", the digits before the first comma are "1" and the rest ",234,567" splits
  // into the 4-byte pieces ",234" and ",567". "12,34" leaves ",34", whose length is not a multiple
  // of 4.
  std::size_t comma = whole.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 3 || !is_decimal_digits(whole.substr(0, comma)))
    return false;
  whole.remove_prefix(comma);
  if (whole.size() % 4 != 0) return false;
  for (; !whole.empty(); whole.remove_prefix(4))
    if (whole[0] != ',' || !is_decimal_digits(whole.substr(1, 3))) return false;
  return true;
}

QifAmountReading parse_general_amount(std::string_view text) {
  if (text.empty()) return {};
  bool negative = false;
  bool loose_commas = false;
  // Parentheses and a trailing minus set the sign, and a leading minus flips it afterwards, so
  // "(-5)" reads as 500.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
    negative = true;
  }
  if (text.ends_with('-')) {
    text.remove_suffix(1);
    negative = true;
  }
  std::string s;
  // For "(1.234,56 €)", the space and the euro sign are dropped here, leaving "1.234,56".
  for (std::size_t pos = 0, length = 0; pos < text.size();) {
    if (is_removed_amount_char(text, pos, length)) {
      pos += length;
    } else {
      s.push_back(text[pos++]);
    }
  }
  if (!s.empty() && s[0] == '+') {
    s.erase(0, 1);
  } else if (!s.empty() && s[0] == '-') {
    s.erase(0, 1);
    negative = !negative;
  }
  std::size_t comma = s.rfind(',');
  std::string_view after = comma == std::string::npos ? std::string_view{} : std::string_view(s).substr(comma + 1);
  // The last comma is a decimal comma when one or two digits follow it and the digits before it
  // are one run or dot-grouped thousands. "1.234,56" becomes "1234.56", so 123456 hundredths.
  if (comma != std::string::npos && after.size() >= 1 && after.size() <= 2 && is_decimal_digits(after) &&
      is_comma_integer_part(std::string_view(s).substr(0, comma))) {
    std::erase(s, '.');
    // The comma is searched for again because erasing the dots moved it.
    s[s.rfind(',')] = '.';
  } else {
    // "1,2,3" loses its commas as 123 and is flagged. "1,234.5" loses them without a flag.
    loose_commas = comma != std::string::npos && !has_thousands_commas(s);
    std::erase(s, ',');
  }
  std::size_t dot = s.find('.');
  std::string_view whole = std::string_view(s).substr(0, dot);
  std::string_view frac = dot == std::string::npos ? std::string_view{} : std::string_view(s).substr(dot + 1);
  // Accepts "12", "12.", "12.5" and ".5". Rejects "." and "1.2.3", whose fraction is not all
  // digits.
  bool digits_first = !whole.empty() && is_decimal_digits(whole) && (frac.empty() || is_decimal_digits(frac));
  bool dot_first = whole.empty() && dot != std::string::npos && is_decimal_digits(frac);
  if (!digits_first && !dot_first) return {};
  double value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Rounded as the page's Math.round rounds: adding 0.5 would round once more near 2^53.
  double product = value * 100.0;
  // Rounding works on the unsigned value; the sign is applied only at the return.
  double scaled = std::floor(product);
  if (product - scaled >= 0.5) scaled += 1;
  // 400 digits are out of range, 20 are no exact amount: neither is one.
  if (error != std::errc{} || scaled > kLargestExact) return {};
  auto hundredths = static_cast<std::int64_t>(scaled);
  // Only a nonzero digit past the second decimal flags rounding, so "1.2500" is not flagged.
  bool rounded = frac.size() > 2 && frac.find_first_not_of('0', 2) != std::string_view::npos;
  return {negative ? -hundredths : hundredths, loose_commas, rounded};
}

}  // namespace

std::optional<PackedDate> make_packed_date(int year, int month, int day) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years before 100 are typing slips, not dates of anyone's books; they would also make the
  // month-end snapshots of an account run for two thousand years.
  if (month < 1 || month > 12 || day < 1 || year < 100 || year > 9999) return std::nullopt;
  // 2000 is a leap year and 1900 is not, so "1900-02-29" gives no date.
  bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
  int days = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > days) return std::nullopt;
  return pack_date(year, month, day);
}

std::optional<std::string> parse_qif_date(std::string_view text, QifDateOrder order) {
  return parse_qif_packed_date(text, order).transform(date_text);
}

std::optional<PackedDate> parse_qif_packed_date(std::string_view text, QifDateOrder order) {
  // Any order number other than 1 or 2 takes the month-first reading.
  return read_qif_date(text)[date_order_index(order)];
}

QifDateReadings read_qif_date(std::string_view text) {
  std::string_view s = trim(text);
  if (s.empty()) return {};
  // A year-first text reads the same in every order.
  if (auto fast = parse_fast_date(s)) return {*fast, *fast, *fast};
  std::size_t pos = 0;
  // Digits are followed by a separator, digits, a second separator that may also be an apostrophe,
  // and digits that must end the text. Spaces are allowed around each separator.
  auto first = read_number(s, pos, 1, 4);
  if (!first) return {};
  std::size_t first_digits = pos;
  skip_spaces(s, pos);
  if (!read_separator(s, pos, "-./")) return {};
  skip_spaces(s, pos);
  auto second = read_number(s, pos, 1, 2);
  if (!second) return {};
  skip_spaces(s, pos);
  if (!read_separator(s, pos, "'-./")) return {};
  skip_spaces(s, pos);
  std::size_t third_start = pos;
  auto third = read_number(s, pos, 1, 4);
  if (!third || pos != s.size()) return {};
  std::size_t third_digits = pos - third_start;
  auto year_first = make_packed_date(written_year(*first, first_digits), *second, *third);
  // A four-digit first number is a year in every order: "2024/1/31" reads alike three times.
  if (first_digits == 4) return {year_first, year_first, year_first};
  int year = written_year(*third, third_digits);
  // "03/04/24" reads as 2024-03-04, 2024-04-03 and, year first, 2003-04-24. "13/04/24" has no
  // month-first reading.
  return {make_packed_date(year, *first, *second), make_packed_date(year, *second, *first), year_first};
}

QifAmountReading read_qif_amount(std::optional<std::string_view> text) {
  if (!text) return {};
  std::string_view s = trim(*text);
  // The fast path takes at most two decimals and no commas, so it never flags loose commas or
  // rounding.
  if (auto fast = parse_fast_amount(s)) return {fast, false};
  return parse_general_amount(s);
}

std::optional<std::int64_t> parse_qif_amount(std::optional<std::string_view> text) {
  return read_qif_amount(text).hundredths;
}

QifCategoryParts split_qif_category(std::optional<std::string_view> text) {
  QifCategoryParts parts;
  if (!text) return parts;
  // Empty pieces become none, so "[]" gives no transfer and "Food/" gives no tag.
  auto present = [](std::string_view v) { return v.empty() ? std::nullopt : std::optional<std::string_view>(v); };
  // Only the first slash splits: "A/B/C" has the tag "B/C".
  std::size_t slash = text->find('/');
  std::string_view head = trim(text->substr(0, slash));
  // "[Savings]" is a transfer. A lone "[" or "[Savings" stays a category.
  if (slash != std::string_view::npos) parts.tag = present(trim(text->substr(slash + 1)));
  if (head.size() >= 2 && head.front() == '[' && head.back() == ']')
    parts.transfer = present(trim(head.substr(1, head.size() - 2)));
  else
    parts.category = present(head);
  return parts;
}
