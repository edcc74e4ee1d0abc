#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One UTF-8 sequence read from `i` (a byte of 0x80 or more): where the next begins, and whether it
// was well-formed. An ill-formed one ends at the first byte that cannot continue it (the maximal
// part the Unicode decoders replace by one U+FFFD), and that byte starts the next.
struct Utf8Sequence {
  std::size_t end;
  bool well_formed;
};

inline Utf8Sequence utf8_sequence(std::string_view bytes, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned b = p[i];
  int need = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  std::size_t j = i + 1;
  int got = 0;
  while (got < need && j < bytes.size() && p[j] >= lo && p[j] <= hi) {
    ++j;
    ++got;
    lo = 0x80;
    hi = 0xBF;
  }
  return {j, need > 0 && got == need};
}

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8, each ill-formed sequence replaced by U+FFFD, so that any bytes can
// travel in JSON; valid UTF-8 comes back unchanged.
std::string lossy_utf8(std::string_view bytes);
