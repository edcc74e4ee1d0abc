/*
 * Splits an SQL text into comments and blanks, strings, quoted names, variables, words, semicolons
 * and single other bytes, each a view into the input, together covering every byte in order.
 * name_upper undoes quoting before upper-casing, and trim_white_space strips Unicode White_Space
 * from both ends by its UTF-8 bytes.
 */
#include "base/sql_tokens.h"

namespace {

bool is_sqlite_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// SQLite counts every non-ASCII byte as part of a name, like letters, digits, "_" and "$".
bool is_name_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The end of a variable starting at pos with "$", "@", ":" or "#", as SQLite's tokenizer reads it:
// name characters, where "::" continues the name; after at least one of them a "(" takes in
// everything up to a blank or ")" (quotes and semicolons included), and ends the variable. A zero
// byte ends the text for SQLite.
std::size_t variable_end(std::string_view s, std::size_t pos) {
  // Reading past the end gives 0, so the end of the text stops the variable as a zero byte would.
  const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  std::size_t i = pos + 1;
  bool named = false;
  for (; at(i) != 0; ++i) {
    const unsigned char c = at(i);
    if (is_name_char(c)) {
      named = true;
    } else if (c == '(' && named) {
      // After the "(" everything up to a blank, ")" or zero is taken; "$a(x;y) z" gives the 7-byte
      // variable "$a(x;y)".
      do ++i;
      while (at(i) != 0 && !is_sqlite_space(at(i)) && at(i) != ')');
      return at(i) == ')' ? i + 1 : i;
    } else if (c == ':' && at(i + 1) == ':') {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

// The end of a quoted run starting at pos; a doubled closing quote continues it.
std::size_t quoted_end(std::string_view s, std::size_t pos, char close, bool doubling) {
  std::size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == close) {
      // A doubled quote stays inside the run: 'it''s' skips the pair and ends at its last quote, 7
      // bytes long.
      if (doubling && i + 1 < s.size() && s[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return s.size();
}

}  // namespace

std::vector<SqlToken> sql_tokens(std::string_view s) {
  std::vector<SqlToken> out;
  std::size_t i = 0;
  // push cuts the token from i to end and moves i there; every branch passes an end beyond i, so
  // the loop always advances.
  auto push = [&](TokenKind kind, std::size_t end, bool comment = false) {
    out.push_back(SqlToken{kind, s.substr(i, end - i), comment});
    i = end;
  };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (is_sqlite_space(c)) {
      std::size_t j = i;
      while (j < s.size() && is_sqlite_space(static_cast<unsigned char>(s[j]))) ++j;
      push(TokenKind::space, j);
    } else if (c == '-' && next == '-') {
      // A line comment stops before its newline, which becomes a space token of its own; without a
      // newline it runs to the end.
      std::size_t j = s.find('\n', i);
      push(TokenKind::space, j == std::string_view::npos ? s.size() : j, true);
    } else if (c == '/' && next == '*') {
      std::size_t j = s.find("*/", i + 2);
      push(TokenKind::space, j == std::string_view::npos ? s.size() : j + 2, true);
    } else if (c == '\'') {
      push(TokenKind::string, quoted_end(s, i, '\'', true));
    } else if (c == '"' || c == '`') {
      push(TokenKind::quoted_name, quoted_end(s, i, static_cast<char>(c), true));
    } else if (c == '[') {
      push(TokenKind::quoted_name, quoted_end(s, i, ']', false));
    } else if (c == ';') {
      push(TokenKind::semicolon, i + 1);
    } else if (c == '$' || c == '@' || c == ':' || c == '#') {
      push(TokenKind::word, variable_end(s, i));
    } else if (c == '?') {
      std::size_t j = i + 1;
      while (j < s.size() && is_digit(static_cast<unsigned char>(s[j]))) ++j;
      push(TokenKind::word, j);
    } else if (is_name_char(c)) {
      std::size_t j = i + 1;
      while (j < s.size() && is_name_char(static_cast<unsigned char>(s[j]))) ++j;
      push(TokenKind::word, j);
    } else {
      push(TokenKind::other, i + 1);
    }
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (auto& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

bool is_identifier_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// For a quoted name or string, the outer quotes are dropped and each doubled closing quote is kept
// once, so "a""b" gives A"B. Brackets never double, and other tokens or ones shorter than 2 bytes
// are only upper-cased.
std::string name_upper(const SqlToken& token) {
  const bool quoted = token.kind == TokenKind::quoted_name || token.kind == TokenKind::string;
  if (!quoted || token.text.size() < 2) return ascii_upper(token.text);
  const char close = token.text.front() == '[' ? ']' : token.text.front();
  std::string inner;
  const auto body = token.text.substr(1, token.text.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    inner += body[i];
    if (body[i] == close && close != ']' && i + 1 < body.size() && body[i + 1] == close) ++i;
  }
  return ascii_upper(inner);
}

// Returns the byte length (1 to 3) of the White_Space character at pos, or 0. Bytes past the end
// read as 0, so a sequence cut off by the end never matches.
std::size_t white_space_length(std::string_view t, std::size_t pos) {
  const auto at = [&](std::size_t k) { return pos + k < t.size() ? static_cast<unsigned char>(t[pos + k]) : 0u; };
  const unsigned b0 = at(0), b1 = at(1), b2 = at(2);
  if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
  if (b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0)) return 2;                       // U+0085, U+00A0
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;                         // U+1680
  if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
    return 3;                                                                   // U+2000..200A, 2028, 2029, 202F
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;                         // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;                         // U+3000
  return 0;
}

std::string_view trim_white_space(std::string_view t) {
  std::size_t start = 0;
  while (start < t.size()) {
    auto n = white_space_length(t, start);
    if (n == 0) break;
    start += n;
  }
  std::size_t end = t.size();
  // end > start keeps the back scan from reaching bytes the front scan removed, so an all-blank
  // text gives an empty view.
  while (end > start) {
    // White_Space characters are 1 to 3 bytes long: try each length ending at `end`.
    std::size_t n = 0;
    // For a text ending in U+00A0 (C2 A0), length 1 reads A0 and fails, while length 2 reads C2 A0
    // and matches, so end moves back 2.
    for (std::size_t len = 1; len <= 3 && len <= end - start; ++len)
      if (white_space_length(t, end - len) == len) {
        n = len;
        break;
      }
    if (n == 0) break;
    end -= n;
  }
  return t.substr(start, end - start);
}
