#include "base/linear_text_functions.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Each function reads its arguments through the same calls, in the same order, as SQLite's own,
// so that conversions of numbers and blobs to text and the NULL and empty cases come out alike.
// The search is glibc's memmem (the Two-Way algorithm for long needles: linear in both lengths);
// libstdc++'s boyer_moore_searcher prepares its table in time quadratic in the needle.

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The first place of `needle` in `text` at or after `from`, or npos.
std::size_t find_bytes(const unsigned char* text, std::size_t size, std::size_t from, const unsigned char* needle,
                       std::size_t needle_size) {
  const void* at = memmem(text + from, size - from, needle, needle_size);
  return at == nullptr ? std::string::npos : static_cast<const unsigned char*>(at) - text;
}

struct ValueFree {
  void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using ValueCopy = std::unique_ptr<sqlite3_value, ValueFree>;

// Two blobs are searched byte by byte and answer a byte's place. Otherwise both are read as
// UTF-8 text, a match counts only where a character begins (or at the very start) and the answer
// is that character's place, counting every byte that is not a continuation byte.
int instr_place(const unsigned char* hay, std::size_t hay_size, const unsigned char* needle, std::size_t needle_size,
                bool text) {
  if (needle_size > hay_size) return 0;
  if (text && is_continuation(needle[0])) return memcmp(hay, needle, needle_size) == 0 ? 1 : 0;
  const std::size_t at = find_bytes(hay, hay_size, 0, needle, needle_size);
  if (at == std::string::npos) return 0;
  if (!text) return static_cast<int>(at) + 1;
  int place = 1;
  for (std::size_t i = 1; i <= at; ++i) place += !is_continuation(hay[i]);
  return place;
}

void instr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int hay_type = sqlite3_value_type(argv[0]);
  const int needle_type = sqlite3_value_type(argv[1]);
  if (hay_type == SQLITE_NULL || needle_type == SQLITE_NULL) return;
  int hay_size = sqlite3_value_bytes(argv[0]);
  int needle_size = sqlite3_value_bytes(argv[1]);
  if (needle_size == 0) return sqlite3_result_int(ctx, 1);
  const unsigned char* hay;
  const unsigned char* needle;
  ValueCopy hay_copy, needle_copy;
  const bool text = hay_type != SQLITE_BLOB || needle_type != SQLITE_BLOB;
  if (!text) {
    hay = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    needle = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
  } else if (hay_type != SQLITE_BLOB && needle_type != SQLITE_BLOB) {
    hay = sqlite3_value_text(argv[0]);
    needle = sqlite3_value_text(argv[1]);
  } else {
    // A blob beside text is read as text; a copy keeps the argument itself a blob.
    hay_copy.reset(sqlite3_value_dup(argv[0]));
    hay = sqlite3_value_text(hay_copy.get());
    if (hay == nullptr) return sqlite3_result_error_nomem(ctx);
    hay_size = sqlite3_value_bytes(hay_copy.get());
    needle_copy.reset(sqlite3_value_dup(argv[1]));
    needle = sqlite3_value_text(needle_copy.get());
    if (needle == nullptr) return sqlite3_result_error_nomem(ctx);
    needle_size = sqlite3_value_bytes(needle_copy.get());
  }
  if (needle == nullptr || (hay_size > 0 && hay == nullptr)) return sqlite3_result_error_nomem(ctx);
  sqlite3_result_int(ctx, instr_place(hay, hay_size, needle, needle_size, text));
}

// Matches are taken from the left and do not overlap. The answer is text, but for an empty
// pattern (or one whose first byte is NUL), which answers X itself; an answer past the
// connection's length limit, or a text X of the limit's own length, is too big.
void replace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* text = sqlite3_value_text(argv[0]);
  if (text == nullptr) return;
  const std::size_t size = sqlite3_value_bytes(argv[0]);
  const unsigned char* pattern = sqlite3_value_text(argv[1]);
  if (pattern == nullptr) return;
  if (pattern[0] == 0) return sqlite3_result_value(ctx, argv[0]);
  const std::size_t pattern_size = sqlite3_value_bytes(argv[1]);
  const unsigned char* with = sqlite3_value_text(argv[2]);
  if (with == nullptr) return;
  const std::size_t with_size = sqlite3_value_bytes(argv[2]);
  const auto limit = static_cast<std::size_t>(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
  if (size + 1 > limit) return sqlite3_result_error_toobig(ctx);
  std::string out;
  out.reserve(size);
  std::size_t answer_size = size;
  std::size_t from = 0;
  for (std::size_t at; (at = find_bytes(text, size, from, pattern, pattern_size)) != std::string::npos;
       from = at + pattern_size) {
    if (with_size > pattern_size && (answer_size += with_size - pattern_size) > limit)
      return sqlite3_result_error_toobig(ctx);
    out.append(reinterpret_cast<const char*>(text) + from, at - from);
    out.append(reinterpret_cast<const char*>(with), with_size);
  }
  out.append(reinterpret_cast<const char*>(text) + from, size - from);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The characters of trim's second argument, up to its first NUL byte, as SQLite splits them: a
// byte below 0xC0 alone, or a byte from 0xC0 up with every continuation byte after it. Where
// several characters fit at one place SQLite takes the first in the set, so each is kept under the
// lowest place it has in the set. Characters of more than one byte are kept sorted, so that those a
// text begins with are found by narrowing a range byte by byte, in memory of the set's own size.
class TrimSet {
 public:
  static constexpr int kNone = std::numeric_limits<int>::max();

  explicit TrimSet(const unsigned char* set) {
    single_.fill(kNone);
    int place = 0;
    for (const unsigned char* z = set; *z != 0; ++place) {
      const unsigned char* start = z;
      if (*z++ >= 0xc0)
        while (is_continuation(*z)) ++z;
      if (z - start == 1) {
        single_[*start] = std::min(single_[*start], place);
      } else {
        longer_.push_back({{reinterpret_cast<const char*>(start), static_cast<std::size_t>(z - start)}, place});
      }
    }
    empty_ = place == 0;
    std::ranges::sort(longer_, [](const Char& a, const Char& b) {
      return a.bytes < b.bytes || (a.bytes == b.bytes && a.place < b.place);
    });
    const auto repeated = std::ranges::unique(longer_, {}, &Char::bytes);
    longer_.erase(repeated.begin(), repeated.end());
  }

  bool empty() const { return empty_; }

  // Calls `found(length, place)` for each character of the set that `bytes` begin with, shortest first.
  template <typename Found>
  void starting(const unsigned char* bytes, std::size_t size, Found found) const {
    if (size == 0) return;
    if (single_[bytes[0]] != kNone) found(1, single_[bytes[0]]);
    auto lo = longer_.begin(), hi = longer_.end();
    for (std::size_t depth = 0; depth < size && lo != hi; ++depth) {
      const auto byte = static_cast<char>(bytes[depth]);
      // The range shares `depth` bytes; a character of just that length sorts first.
      lo = std::partition_point(lo, hi, [&](const Char& c) {
        return c.bytes.size() <= depth || std::char_traits<char>::lt(c.bytes[depth], byte);
      });
      hi = std::partition_point(lo, hi, [&](const Char& c) { return c.bytes[depth] == byte; });
      if (lo != hi && lo->bytes.size() == depth + 1) found(depth + 1, lo->place);
    }
  }

  // The length of what the characters of the set take from the start of `bytes`, one by one.
  std::size_t at_start(const unsigned char* bytes, std::size_t size) const {
    std::size_t start = 0;
    while (start < size) {
      std::pair<int, std::size_t> best{kNone, 0};
      starting(bytes + start, size - start, [&](std::size_t length, int place) {
        if (place < best.first) best = {place, length};
      });
      if (best.first == kNone) break;
      start += best.second;
    }
    return start;
  }

  // The length of what the characters of the set take from the end of `bytes`, one by one. Only
  // two characters can end a text at one place: its last byte alone, or its last byte's whole run
  // back to the byte from 0xC0 up that leads it. A run's prefixes are looked up once.
  std::size_t at_end(const unsigned char* bytes, std::size_t size) const {
    std::size_t end = size;
    while (end > 0) {
      std::size_t lead = end - 1;
      while (lead > 0 && is_continuation(bytes[lead])) --lead;
      std::vector<std::pair<std::size_t, int>> prefixes;
      starting(bytes + lead, end - lead, [&](std::size_t length, int place) { prefixes.emplace_back(length, place); });
      while (end > lead) {
        const std::size_t run = end - lead;
        while (!prefixes.empty() && prefixes.back().first > run) prefixes.pop_back();
        const int whole = run > 1 && !prefixes.empty() && prefixes.back().first == run ? prefixes.back().second : kNone;
        const int last = single_[bytes[end - 1]];
        if (whole == kNone && last == kNone) return size - end;
        end -= whole < last ? run : 1;
      }
    }
    return size;
  }

 private:
  struct Char {
    std::string_view bytes;
    int place;
  };

  std::array<int, 256> single_;
  std::vector<Char> longer_;
  bool empty_ = true;
};

// The function's user data says which ends it trims: 1 the start, 2 the end, 3 both.
void trim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  const unsigned char* text = sqlite3_value_text(argv[0]);
  if (text == nullptr) return;
  std::size_t size = sqlite3_value_bytes(argv[0]);
  const unsigned char* set_text = sqlite3_value_text(argv[1]);
  if (set_text == nullptr) return;
  const TrimSet set(set_text);
  if (!set.empty()) {
    const auto ends = reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx));
    if (ends & 1) {
      const std::size_t taken = set.at_start(text, size);
      text += taken;
      size -= taken;
    }
    if (ends & 2) size -= set.at_end(text, size);
  }
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), static_cast<int>(size), SQLITE_TRANSIENT);
}

// SQLite answers "out of memory" for what it cannot allocate; so do these.
template <void (*body)(sqlite3_context*, int, sqlite3_value**)>
void answering_nomem(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    body(ctx, argc, argv);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

std::expected<void, std::string> use_linear_text_functions(sqlite3* db) {
  struct Function {
    const char* name;
    int arguments;
    std::intptr_t ends;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
  };
  constexpr Function kFunctions[] = {
      {"instr", 2, 0, answering_nomem<instr>},  {"replace", 3, 0, answering_nomem<replace>},
      {"ltrim", 2, 1, answering_nomem<trim>},   {"rtrim", 2, 2, answering_nomem<trim>},
      {"trim", 2, 3, answering_nomem<trim>},
  };
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const auto& f : kFunctions) {
    if (sqlite3_create_function_v2(db, f.name, f.arguments, kFlags, reinterpret_cast<void*>(f.ends), f.call, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
      return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  return {};
}
