// The warnings of a reading: the first kKeptWarnings as they were made, the rest only counted by
// kind and told in one line each at the end ("… and 3,999,800 more records without a date"), so
// that a file of millions of unusable records costs no more to read than a normal one. The page's
// readers keep their warnings by the same rule and in the same words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class WarningKind : std::uint8_t { bad_date, doubtful_amount, other };

inline constexpr std::size_t kKeptWarnings = 200;

// "3,999,800": a count grouped as the page groups its counts.
std::string group_digits(std::size_t n);
// "1 record", "3,999,800 records": the count grouped, the noun in the singular only for exactly one.
std::string count_text(std::size_t n, std::string_view one, std::string_view many);

struct ImportWarning {
  WarningKind kind;
  std::string text;
};

class ImportWarnings {
 public:
  bool full() const { return kept_.size() >= kKeptWarnings; }
  // Keeps the warning while there is room; make_text is called only then.
  template <class MakeText>
  void add(WarningKind kind, MakeText&& make_text) {
    if (full()) {
      ++more_[static_cast<std::size_t>(kind)];
      return;
    }
    kept_.push_back(ImportWarning{kind, make_text()});
  }
  // Adds the warnings of a list made later in the text (a later piece of it), as if made here.
  void append(ImportWarnings&& later);
  // The kept texts followed by the closing lines.
  std::vector<std::string> texts() &&;

 private:
  std::vector<ImportWarning> kept_;
  std::array<std::size_t, 3> more_{};
};
