// A table from fingerprint value to the first position that has it: open addressing over a
// power-of-two array, so that a look-up in a window of a million transactions costs a probe
// or two instead of a binary search.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class FingerprintTable {
 public:
  explicit FingerprintTable(std::size_t expected = 0) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }

  // Keeps the first position given for a value.
  void add(std::uint32_t value, std::uint32_t position) {
    for (std::size_t i = index(value);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].position_plus_one == 0) {
        slots_[i] = Slot{value, position + 1};
        return;
      }
      if (slots_[i].value == value) return;
    }
  }

  std::optional<std::uint32_t> find(std::uint32_t value) const {
    for (std::size_t i = index(value);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].position_plus_one == 0) return std::nullopt;
      if (slots_[i].value == value) return slots_[i].position_plus_one - 1;
    }
  }

 private:
  struct Slot {
    std::uint32_t value = 0;
    std::uint32_t position_plus_one = 0;  // 0: empty
  };

  std::size_t index(std::uint32_t value) const {
    // Fingerprints are FNV values, already well mixed; one multiply spreads the high bits too.
    return (static_cast<std::size_t>(value) * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
  }

  std::vector<Slot> slots_;
};
