#include "base/stoppable_patterns.h"

#include <string.h>

#include <cstdint>

#include "base/statement_deadline.h"

// The match reads both texts as SQLite's own does: up to their first NUL byte, a character being
// a byte below 0xC0 alone or a lead byte with every continuation byte after it, and it takes the
// same steps, so that malformed UTF-8, escapes and GLOB's classes come out alike.

namespace {

enum class Match { yes, no, no_wildcard, stopped };

struct PatternWords {
  std::uint32_t match_all;  // '%' or '*'
  std::uint32_t match_one;  // '_' or '?'
  std::uint32_t match_set;  // '[' for GLOB; none for LIKE
  bool no_case;             // LIKE folds the letters A to Z
};

constexpr PatternWords kLike{'%', '_', 0, true};
constexpr PatternWords kGlob{'*', '?', '[', false};

// Steps of a match between two looks at the clock: well under a millisecond of work.
constexpr std::uint32_t kStepsBetweenChecks = 1u << 14;

// The bits a lead byte from 0xC0 up gives its character.
constexpr unsigned char kLeadBits[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

// One character, as SQLite reads it: a malformed one, a surrogate or a non-character reads as U+FFFD.
std::uint32_t read_char(const unsigned char*& z) {
  std::uint32_t c = *z++;
  if (c >= 0xc0) {
    c = kLeadBits[c - 0xc0];
    while ((*z & 0xc0) == 0x80) c = (c << 6) + (0x3f & *z++);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
  }
  return c;
}

void skip_char(const unsigned char*& z) {
  if (*z++ >= 0xc0)
    while ((*z & 0xc0) == 0x80) ++z;
}

int char_count(const unsigned char* z) {
  int count = 0;
  for (; *z != 0; ++count) skip_char(z);
  return count;
}

std::uint32_t lower(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
std::uint32_t upper(std::uint32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

class Matcher {
 public:
  Matcher(sqlite3* db, const PatternWords& words) : db_(db), words_(words) {}

  // `other` is the escape character of LIKE, or '[' for GLOB.
  Match compare(const unsigned char* pattern, const unsigned char* text, std::uint32_t other) {
    const std::uint32_t one = words_.match_one;
    const std::uint32_t all = words_.match_all;
    const unsigned char* escaped = nullptr;  // one past the last escaped character of the pattern
    std::uint32_t c, c2;
    while ((c = read_char(pattern)) != 0) {
      if (stop_due()) return Match::stopped;
      if (c == all) {
        // Runs of "%" and "_" together: each "_" takes one character of the text.
        while ((c = read_char(pattern)) == all || (c == one && one != 0))
          if (c == one && read_char(text) == 0) return Match::no_wildcard;
        if (c == 0) return Match::yes;
        if (c == other) {
          if (words_.match_set == 0) {
            c = read_char(pattern);
            if (c == 0) return Match::no_wildcard;
          } else {
            while (*text != 0) {
              if (auto m = compare(pattern - 1, text, other); m != Match::no) return m;
              skip_char(text);
            }
            return Match::no_wildcard;
          }
        }
        // Try the rest of the pattern from each place of the text that holds its next character.
        if (c < 0x80) {
          const char stop[3] = {static_cast<char>(words_.no_case ? upper(c) : c),
                                static_cast<char>(words_.no_case ? lower(c) : 0), 0};
          while (true) {
            text += strcspn(reinterpret_cast<const char*>(text), stop);
            if (*text == 0) break;
            ++text;
            if (auto m = compare(pattern, text, other); m != Match::no) return m;
          }
        } else {
          while ((c2 = read_char(text)) != 0) {
            if (stop_due()) return Match::stopped;
            if (c2 != c) continue;
            if (auto m = compare(pattern, text, other); m != Match::no) return m;
          }
        }
        return Match::no_wildcard;
      }
      if (c == other) {
        if (words_.match_set == 0) {
          c = read_char(pattern);
          if (c == 0) return Match::no;
          escaped = pattern;
        } else {
          if (!in_class(pattern, text)) return Match::no;
          continue;
        }
      }
      c2 = read_char(text);
      if (c == c2) continue;
      if (words_.no_case && c < 0x80 && c2 < 0x80 && lower(c) == lower(c2)) continue;
      if (c == one && pattern != escaped && c2 != 0) continue;
      return Match::no;
    }
    return *text == 0 ? Match::yes : Match::no;
  }

 private:
  bool stop_due() { return ++steps_ % kStepsBetweenChecks == 0 && StatementDeadline::due(db_); }

  // GLOB's "[…]" (its "[" read): whether the text's next character is in the class; both move past.
  static bool in_class(const unsigned char*& pattern, const unsigned char*& text) {
    std::uint32_t prior = 0;
    bool seen = false, invert = false;
    const std::uint32_t c = read_char(text);
    if (c == 0) return false;
    std::uint32_t c2 = read_char(pattern);
    if (c2 == '^') {
      invert = true;
      c2 = read_char(pattern);
    }
    if (c2 == ']') {
      seen = c == ']';
      c2 = read_char(pattern);
    }
    while (c2 != 0 && c2 != ']') {
      if (c2 == '-' && pattern[0] != ']' && pattern[0] != 0 && prior > 0) {
        c2 = read_char(pattern);
        seen = seen || (c >= prior && c <= c2);
        prior = 0;
      } else {
        seen = seen || c == c2;
        prior = c2;
      }
      c2 = read_char(pattern);
    }
    return c2 != 0 && seen != invert;
  }

  sqlite3* db_;
  PatternWords words_;
  std::uint32_t steps_ = 0;
};

// Built so, SQLite's own answer 0 whenever the pattern or the text is a blob.
const bool kBlobsNeverMatch = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;

// like(pattern, text[, escape]) and glob(pattern, text), their arguments read in SQLite's order.
void pattern_match(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (kBlobsNeverMatch && (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB))
    return sqlite3_result_int(ctx, 0);
  sqlite3* db = sqlite3_context_db_handle(ctx);
  PatternWords words = *static_cast<const PatternWords*>(sqlite3_user_data(ctx));
  if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
  std::uint32_t other = words.match_set;
  if (argc == 3) {
    const unsigned char* escape = sqlite3_value_text(argv[2]);
    if (escape == nullptr) return;
    if (char_count(escape) != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    other = read_char(escape);
    if (other == words.match_all) words.match_all = 0;
    if (other == words.match_one) words.match_one = 0;
  }
  const unsigned char* pattern = sqlite3_value_text(argv[0]);
  const unsigned char* text = sqlite3_value_text(argv[1]);
  if (pattern == nullptr || text == nullptr) return;
  const Match m = Matcher(db, words).compare(pattern, text, other);
  if (m == Match::stopped) return sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
  sqlite3_result_int(ctx, m == Match::yes ? 1 : 0);
}

}  // namespace

std::expected<void, std::string> use_stoppable_patterns(sqlite3* db) {
  struct Function {
    const char* name;
    int arguments;
    const PatternWords* words;
  };
  static constexpr Function kFunctions[] = {{"like", 2, &kLike}, {"like", 3, &kLike}, {"glob", 2, &kGlob}};
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const auto& f : kFunctions)
    if (sqlite3_create_function_v2(db, f.name, f.arguments, kFlags, const_cast<PatternWords*>(f.words), pattern_match,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
      return std::unexpected(std::string(sqlite3_errmsg(db)));
  return {};
}
