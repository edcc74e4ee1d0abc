// How SQLite itself splits a statement text into tokens, as far as the statement guard needs
// it: quotes and comments are tracked exactly as the engine tracks them, so that what the guard
// judges is what SQLite will run. Not a parser: words, literals and punctuation only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TokenKind {
  space,        // blanks and comments: SQLite treats a comment as white space
  word,         // a keyword, a bare name, a number or a parameter ("?", "?7", ":name", "$a(x)" …)
  string,       // a single-quoted literal, quotes included
  quoted_name,  // a name in double quotes, backticks or brackets, quotes included
  semicolon,
  other,        // one punctuation character
};

struct SqlToken {
  TokenKind kind;
  std::string_view text;
  bool is_comment = false;
};

std::vector<SqlToken> sql_tokens(std::string_view sql);

// A word token, a quoted name or a string literal (which SQLite takes for a name where it expects
// one), without its quotes, upper-cased in ASCII.
std::string name_upper(const SqlToken& token);

// The byte length of the Unicode White_Space character at pos, or 0.
std::size_t white_space_length(std::string_view text, std::size_t pos);

// The text without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

std::string ascii_upper(std::string_view text);

// The guard's identifier character: an ASCII letter, an ASCII digit or "_".
bool is_identifier_char(char c);
