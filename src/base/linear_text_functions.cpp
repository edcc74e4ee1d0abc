#include "base/linear_text_functions.h"

#include <string.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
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
// lowest place it has in the set, in a tree of their bytes; only a character that begins with a
// byte from 0xC0 up has more than one byte.
class TrimSet {
 public:
  static constexpr int kNone = std::numeric_limits<int>::max();

  explicit TrimSet(const unsigned char* set) : first_(1, kNone) {
    int place = 0;
    for (const unsigned char* z = set; *z != 0; ++place) {
      std::uint32_t node = step_or_add(0, *z);
      if (*z++ >= 0xc0)
        while (is_continuation(*z)) node = step_or_add(node, *z++);
      if (first_[node] == kNone) first_[node] = place;
    }
  }

  bool empty() const { return first_.size() == 1; }

  // The first place in the set of a character that `bytes` begin with, and its length.
  std::pair<int, std::size_t> at_start(const unsigned char* bytes, std::size_t size) const {
    std::pair<int, std::size_t> best{kNone, 0};
    std::uint32_t node = 0;
    for (std::size_t depth = 0; depth < size && (node = step(node, bytes[depth])) != 0; ++depth)
      if (first_[node] < best.first) best = {first_[node], depth + 1};
    return best;
  }

  // The length of the characters of the set that end `bytes`, taken one by one from the end.
  // Only two characters can end a text at one place: its last byte alone, or its last byte's
  // whole run back to the byte from 0xC0 up that leads it. The run's prefixes are looked up once.
  std::size_t at_end(const unsigned char* bytes, std::size_t size) const {
    std::size_t end = size;
    while (end > 0) {
      std::size_t lead = end - 1;
      while (lead > 0 && is_continuation(bytes[lead])) --lead;
      std::vector<std::pair<std::size_t, int>> prefixes;
      std::uint32_t node = 0;
      for (std::size_t depth = 0; lead + depth < end && (node = step(node, bytes[lead + depth])) != 0; ++depth)
        if (first_[node] != kNone) prefixes.emplace_back(depth + 1, first_[node]);
      for (; end > lead; ) {
        const std::size_t run = end - lead;
        while (!prefixes.empty() && prefixes.back().first > run) prefixes.pop_back();
        const int whole = run > 1 && !prefixes.empty() && prefixes.back().first == run ? prefixes.back().second : kNone;
        const std::uint32_t last = step(0, bytes[end - 1]);
        const int single = last == 0 ? kNone : first_[last];
        if (whole == kNone && single == kNone) return size - end;
        end -= whole < single ? run : 1;
      }
    }
    return size;
  }

 private:
  // The child of `node` through `byte`, or 0.
  std::uint32_t step(std::uint32_t node, unsigned char byte) const {
    if (node == 0) return top_[byte];
    const auto found = children_.find(std::uint64_t{node} << 8 | byte);
    return found == children_.end() ? 0 : found->second;
  }

  std::uint32_t step_or_add(std::uint32_t node, unsigned char byte) {
    if (const std::uint32_t child = step(node, byte); child != 0) return child;
    const auto added = static_cast<std::uint32_t>(first_.size());
    first_.push_back(kNone);
    if (node == 0)
      top_[byte] = added;
    else
      children_.emplace(std::uint64_t{node} << 8 | byte, added);
    return added;
  }

  std::vector<int> first_;  // by node; node 0 is the root
  std::array<std::uint32_t, 256> top_{};
  std::unordered_map<std::uint64_t, std::uint32_t> children_;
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
      for (std::size_t taken; size > 0 && (taken = set.at_start(text, size).second) != 0; size -= taken) text += taken;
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
