#include "fast_import/file_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.h"
#include "fast_import/import_amount.h"
#include "fast_import/import_warnings.h"
#include "fast_import/on_threads.h"

namespace {

// The characters of bytes 0x80-0x9F in Windows-1252; its five unassigned bytes keep their own
// code point, as the page's decoder keeps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    append_utf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
  }
  return out;
}

// The code units after the two-byte byte-order mark.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  auto unit = [&](std::size_t at) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    bool high = c >= 0xD800 && c < 0xDC00;
    if (high && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  if (at < bytes.size()) append_utf8(out, kReplacement);
  return out;
}

// Texts from this size on are checked on several threads.
constexpr std::size_t kParallelCheckBytes = 1 << 20;

// UTF-8 is self-synchronising: cut before any byte that does not continue a character, each
// piece is valid exactly when the whole is.
bool is_valid_utf8_in_pieces(std::string_view bytes) {
  unsigned pieces = import_threads();
  if (bytes.size() < kParallelCheckBytes || pieces == 1) return is_valid_utf8(bytes);
  std::vector<std::size_t> cuts{0};
  for (unsigned i = 1; i < pieces; ++i) {
    std::size_t cut = std::max(bytes.size() * i / pieces, cuts.back());
    while (cut < bytes.size() && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) ++cut;
    cuts.push_back(cut);
  }
  cuts.push_back(bytes.size());
  std::vector<char> valid(pieces);
  on_threads(pieces, [&](std::size_t i) { valid[i] = is_valid_utf8(bytes.substr(cuts[i], cuts[i + 1] - cuts[i])); });
  return std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; });
}

// The counts of a walk over bytes as the engines' UTF-8 decoders read them.
struct Utf8Counts {
  std::size_t multi_byte = 0;
  std::size_t ill_formed = 0;
};

// Walks the bytes as the page's decoder reads them: each maximal ill-formed part [from, to) is
// one sequence, reported with its line (lines end at LF, CR LF or a lone CR, as the readers end
// them) and the line's first byte.
template <class OnBad>
Utf8Counts walk_utf8(std::string_view bytes, OnBad&& on_bad) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  Utf8Counts counts;
  std::size_t line = 1;
  std::size_t line_start = 0;
  std::size_t i = 0;
  while (i < n) {
    unsigned b = p[i];
    if (b < 0x80) {
      ++i;
      if (b == '\n' || (b == '\r' && (i == n || p[i] != '\n'))) {
        ++line;
        line_start = i;
      }
      continue;
    }
    Utf8Sequence sequence = utf8_sequence(bytes, i);
    if (sequence.well_formed) {
      ++counts.multi_byte;
    } else {
      ++counts.ill_formed;
      on_bad(i, sequence.end, line, line_start);
    }
    i = sequence.end;
  }
  return counts;
}

// The bytes with each ill-formed sequence replaced by U+FFFD.
std::string lossy_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::size_t copied = 0;
  walk_utf8(bytes, [&](std::size_t from, std::size_t to, std::size_t, std::size_t) {
    out.append(bytes.substr(copied, from - copied));
    out += "\uFFFD";
    copied = to;
  });
  out.append(bytes.substr(copied));
  return out;
}

// Bytes of a line decoded for its warning: more than the quoted characters, however written.
constexpr std::size_t kLineBytes = 400;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The first line is quoted without the byte-order mark, as the page's decoder drops it.
std::string line_text(std::string_view bytes, std::size_t start) {
  if (start == 0 && bytes.starts_with(kUtf8Mark)) start = kUtf8Mark.size();
  std::string_view line = bytes.substr(start, kLineBytes);
  line = line.substr(0, line.find_first_of("\r\n"));
  return lossy_text(line);
}

// The bytes read as UTF-8 with their stray bytes replaced and one warning per line holding any;
// nothing when they are not UTF-8 but for a few bytes and do not begin with its byte-order mark
// (the mark says what the file is, however few characters beside it are well-formed).
std::optional<ImportFileText> mostly_utf8(std::string_view bytes) {
  std::vector<std::size_t> lines;  // the first byte of each kept line
  std::vector<std::size_t> numbers;
  std::size_t more_lines = 0;
  std::size_t last_bad = 0;
  Utf8Counts counts = walk_utf8(bytes, [&](std::size_t, std::size_t, std::size_t line, std::size_t line_start) {
    if (line == last_bad) return;
    last_bad = line;
    if (lines.size() < kKeptWarnings) {
      lines.push_back(line_start);
      numbers.push_back(line);
    } else {
      ++more_lines;
    }
  });
  if (!bytes.starts_with(kUtf8Mark) && counts.ill_formed >= counts.multi_byte) return std::nullopt;
  ImportFileText file{lossy_text(bytes), {}};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    file.warnings.push_back(fmt::format("Line {}: bytes that are not UTF-8 replaced by \uFFFD in \"{}\"", numbers[k],
                                        quoted_text(line_text(bytes, lines[k]))));
  }
  if (more_lines > 0) {
    file.warnings.push_back(fmt::format("\u2026 and {}", count_text(more_lines, "more line with bytes that are not UTF-8",
                                                                     "more lines with bytes that are not UTF-8")));
  }
  return file;
}

ImportFileText decode(std::string bytes) {
  std::string_view view = bytes;
  if (view.starts_with("\xFF\xFE")) return {utf16_to_utf8(view, false), {}};
  if (view.starts_with("\xFE\xFF")) return {utf16_to_utf8(view, true), {}};
  if (is_valid_utf8_in_pieces(view)) return {std::move(bytes), {}};
  if (auto file = mostly_utf8(view)) return std::move(*file);
  return {windows1252_to_utf8(view), {}};
}

// The UTF-8 length of the direction control at `at` (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069, as the page drops them), 0 when none starts there.
std::size_t direction_control_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  if (byte(at) == 0xD8 && byte(at + 1) == 0x9C) return 2;
  if (byte(at) != 0xE2) return 0;
  unsigned second = byte(at + 1), third = byte(at + 2);
  if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) return 3;
  if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 3;
  return 0;
}

// Drops NUL characters and direction controls: no field of a bank file holds one, and a control
// would turn a name, and the text drawn after it, around.
void drop_nul_and_direction_controls(std::string& text) {
  auto first = std::find_if(text.begin(), text.end(), [](char c) { return c == '\0' || c == '\xD8' || c == '\xE2'; });
  if (first == text.end()) return;
  std::size_t out = static_cast<std::size_t>(first - text.begin());
  for (std::size_t at = out; at < text.size();) {
    if (text[at] == '\0') {
      ++at;
    } else if (std::size_t control = direction_control_at(text, at)) {
      at += control;
    } else {
      text[out++] = text[at++];
    }
  }
  text.resize(out);
}

}  // namespace

ImportFileText qif_text_from_bytes(std::string bytes) {
  ImportFileText file = decode(std::move(bytes));
  drop_nul_and_direction_controls(file.text);
  return file;
}
