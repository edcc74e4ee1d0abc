/*
 * Both quotings wrap the text in one quote character and double each inner copy of it, so O'Brien
 * becomes 'O''Brien'.
 */
#include "base/sql_quote.h"

namespace {

std::string enclosed(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

}  // namespace

std::string sql_quote(std::string_view text) { return enclosed(text, '\''); }

std::string quoted_name(std::string_view name) { return enclosed(name, '"'); }
