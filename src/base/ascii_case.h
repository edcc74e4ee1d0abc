// ASCII-only case folding: where SQLite and the page fold only the ASCII letters, and for protocol
// words (URL schemes, HTTP header names), which are ASCII by definition.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Whether text, its ASCII letters lower-cased, is `lower`.
inline bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return ascii_lower(a) == b; });
}

// Whether text holds `lower` with its ASCII letters in any case.
inline bool contains_ascii_lower(std::string_view text, std::string_view lower) {
  return !std::ranges::search(text, lower, [](char a, char b) { return ascii_lower(a) == b; }).empty();
}
