/*
 * Gives each staged row a 32-bit import fingerprint in five phases that Fingerprinter::run runs
 * and joins one after another, over per-row vectors indexed by row. Chunks of rows build each key
 * text and seed an FNV-1a state over its UTF-16 units plus '#', with a 64-bit std::hash for
 * grouping. Parts chosen by that hash's top bits number repeated texts, chunks fold the number in,
 * and parts chosen by the state mark repeats within an account. Chunks then write import_fp, its
 * presence and the opening-balance flag, each thread touching only its own rows' entries.
 */
#include "fast_import/import_fingerprint.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "base/ascii_case.h"
#include "fast_import/elapsed_ms.h"
#include "fast_import/on_threads.h"
#include "fast_import/unicode_lower.h"

namespace {

using Clock = std::chrono::steady_clock;

// Room for a typical key text, kept across the rows of one thread.
constexpr std::size_t kKeyBufferBytes = 256;

// One FNV-1a step: xor in the unit, then multiply by the prime modulo 2^32, which unsigned
// wrap-around gives.
std::uint32_t fold_unit(std::uint32_t state, std::uint32_t unit) { return (state ^ unit) * kFnvPrime; }

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// view gives the empty text for an absent one, so an absent and an empty category, transfer or
// memo make the same key.
void append_split(std::string& out, const StagedRows& rows, const StagedSplit& split) {
  out += rows.view(split.category);
  out += '|';
  out += rows.view(split.transfer);
  out += '|';
  out += fmt::format_int(split.amount).c_str();
  out += '|';
  out += rows.view(split.memo);
}

bool is_opening_balance(std::optional<std::string_view> payee) {
  static constexpr std::string_view kOpening = "opening balance";
  return payee && equals_ascii_lower(*payee, kOpening);
}

// Runs fn(begin, end) over `threads` consecutive chunks of [0, count) and joins them.
template <class Fn>
void for_chunks(std::size_t count, unsigned threads, Fn fn) {
  // Chunk size rounds up: 10 rows on 4 threads give chunks of 3, 3, 3 and 1, and zero rows start
  // no thread. The jthreads join when pool is destroyed on return.
  std::size_t per = (count + threads - 1) / threads;
  std::vector<std::jthread> pool;
  for (std::size_t begin = 0; begin < count; begin += per)
    pool.emplace_back([&fn, begin, end = std::min(count, begin + per)] { fn(begin, end); });
}

class Fingerprinter {
 public:
  // parts_ is threads rounded up to a power of two, and part_shift_ keeps that many top bits: 6
  // threads give 8 parts and a shift of 61.
  Fingerprinter(StagedRows& rows, const std::vector<std::string>& keys, unsigned threads)
      : rows_(rows),
        keys_(keys),
        threads_(threads),
        parts_(std::bit_ceil(threads)),
        part_shift_(64 - std::countr_zero(parts_)),
        states_(rows.size()),
        hashes_(rows.size()),
        accounts_(rows.size()),
        occurrences_(rows.size()),
        collided_(rows.size()) {}

  FingerprintTimes run() {
    FingerprintTimes times;
    auto start = Clock::now();
    for_chunks(rows_.size(), threads_, [this](std::size_t b, std::size_t e) { fingerprint_worker(b, e); });
    times.keys_ms = ms_since(start);
    start = Clock::now();
    on_threads(parts_, [this](unsigned part) { occurrence_worker(part); });
    for_chunks(rows_.size(), threads_, [this](std::size_t b, std::size_t e) { finish_fingerprint_worker(b, e); });
    on_threads(parts_, [this](unsigned part) { collision_worker(part); });
    times.fingerprints_ms = ms_since(start);
    start = Clock::now();
    for_chunks(rows_.size(), threads_, [this](std::size_t b, std::size_t e) { fingerprint_text_worker(b, e); });
    times.rows_ms = ms_since(start);
    return times;
  }

 private:
  void build_key(std::string& buffer, std::size_t i) const {
    buffer.clear();
    fingerprint_key(buffer, keys_[rows_[i].account], rows_, rows_[i]);
  }

  // With one part the shift would be 64, which is undefined for a 64-bit value, so that case
  // returns 0 directly.
  unsigned part_of(std::uint64_t hash) const { return parts_ == 1 ? 0 : static_cast<unsigned>(hash >> part_shift_); }

  void fingerprint_worker(std::size_t begin, std::size_t end) {
    std::string buffer;
    buffer.reserve(kKeyBufferBytes);
    for (std::size_t i = begin; i < end; ++i) {
      build_key(buffer, i);
      states_[i] = fold_unit(fnv1a_utf16(kFnvOffsetBasis, buffer), '#');
      // This hash only picks the part and the runs compared in occurrence_worker; it is never part
      // of the fingerprint.
      hashes_[i] = std::hash<std::string_view>{}(buffer);
      accounts_[i] = rows_[i].account;
    }
  }

  // Numbers the rows whose key text repeats an earlier row's; texts are compared only within
  // runs of equal grouping hashes.
  void occurrence_worker(unsigned part) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> mine;
    // Every part scans all rows but keeps those its bits select, so equal texts, having equal
    // hashes, always meet in one part.
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (part_of(hashes_[i]) == part) mine.emplace_back(hashes_[i], static_cast<std::uint32_t>(i));
    // Sorting by (hash, row) puts each run of equal hashes in row order, so the numbering follows
    // the rows.
    std::sort(mine.begin(), mine.end());
    std::vector<std::pair<std::string, std::uint32_t>> seen;
    std::string buffer;
    for (std::size_t run = 0; run < mine.size();) {
      std::size_t run_end = run + 1;
      while (run_end < mine.size() && mine[run_end].first == mine[run].first) ++run_end;
      // A hash seen once means a text seen once, which keeps occurrence 0 from the zeroed vector.
      if (run_end - run > 1) {
        seen.clear();
        for (std::size_t k = run; k < run_end; ++k) {
          build_key(buffer, mine[k].second);
          // Different texts can share a hash, so each run keeps its distinct texts with counts: a
          // text's first row stays 0, its second gets 1, its third 2.
          auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == buffer; });
          if (it == seen.end())
            seen.emplace_back(buffer, 1);
          else
            occurrences_[mine[k].second] = it->second++;
        }
      }
      run = run_end;
    }
  }

  void finish_fingerprint_worker(std::size_t begin, std::size_t end) {
    // Rows with one key text now differ: occurrences 0 and 1 fold in "0" and "1".
    for (std::size_t i = begin; i < end; ++i) states_[i] = fnv1a_utf16(states_[i], fmt::format_int(occurrences_[i]).str());
  }

  // The first row (in row order) of an account keeps a value; later rows with that value get none.
  void collision_worker(unsigned part) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> mine;
    // The 32-bit state shifted into the top bits lets part_of pick the part from it, so equal
    // states meet in one part.
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (part_of(static_cast<std::uint64_t>(states_[i]) << 32) == part)
        mine.emplace_back(accounts_[i], states_[i], static_cast<std::uint32_t>(i));
    std::sort(mine.begin(), mine.end());
    // Sorted by (account, state, row), repeats lie side by side: rows 3 and 9 of one account with
    // one state leave row 3 unmarked and mark row 9.
    for (std::size_t k = 1; k < mine.size(); ++k)
      if (std::get<0>(mine[k]) == std::get<0>(mine[k - 1]) && std::get<1>(mine[k]) == std::get<1>(mine[k - 1]))
        collided_[std::get<2>(mine[k])] = 1;
  }

  void fingerprint_text_worker(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      StagedRow& row = rows_[i];
      row.has_import_fp = !collided_[i];
      row.import_fp = row.has_import_fp ? states_[i] : 0;
      row.opening_balance = is_opening_balance(rows_.get(row.payee));
    }
  }

  StagedRows& rows_;
  const std::vector<std::string>& keys_;
  unsigned threads_;
  unsigned parts_;
  int part_shift_;
  std::vector<std::uint32_t> states_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> accounts_;  // of each row, read by every collision worker without touching the rows
  std::vector<std::uint32_t> occurrences_;
  // One byte per row, so threads marking different rows never write the same object.
  std::vector<std::uint8_t> collided_;
};

}  // namespace

void normalise_payee_key(std::string& out, std::optional<std::string_view> payee) {
  if (!payee) return;
  auto keep = [&out](char c) {
    c = ascii_lower(c);
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) out.push_back(c);
  };
  // ASCII payees are filtered byte by byte without lower_text: "Acme, Inc. 2" gives "acmeinc2".
  if (is_ascii(*payee)) {
    std::for_each(payee->begin(), payee->end(), keep);
    return;
  }
  // Some non-ASCII letters lower-case to ASCII ones (the Kelvin sign to k); the rest drop out.
  std::string lower = lower_text(*payee);
  std::for_each(lower.begin(), lower.end(), keep);
}

std::string payee_key(std::optional<std::string_view> payee) {
  std::string out;
  normalise_payee_key(out, payee);
  return out;
}

void fingerprint_key(std::string& out, std::string_view account_key, const StagedRows& rows, const StagedRow& row) {
  out += account_key;
  out += '|';
  // The string grows by ten bytes and write_date_text fills them in place as YYYY-MM-DD.
  std::size_t date_at = out.size();
  out.resize(date_at + kDateTextBytes);
  write_date_text(out.data() + date_at, row.date);
  out += '|';
  out += fmt::format_int(row.amount).c_str();
  out += '|';
  normalise_payee_key(out, rows.get(row.payee));
  out += '|';
  out += rows.view(row.memo);
  out += '|';
  out += rows.view(row.num);
  out += '|';
  // Splits join with ';' in one field that the last bar closes: one split and no memo or num give
  // "acct|2024-01-05|-500|acme|||Food||-500||".
  bool first = true;
  for (const StagedSplit& split : rows.splits_of(row)) {
    if (!first) out += ';';
    first = false;
    append_split(out, rows, split);
  }
  out += '|';
}

std::uint32_t fnv1a_utf16(std::uint32_t state, std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    std::uint32_t c = *p;
    if (c < 0x80) {
      state = fold_unit(state, c);
      ++p;
      continue;
    }
    // The lead byte gives the continuation count and the mask keeps its payload: C3 A9 gives 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    c &= 0x3Fu >> extra;
    for (int k = 1; k <= extra && p + k < end; ++k) c = (c << 6) | (p[k] & 0x3Fu);
    // A sequence cut short by the end stops adding bytes, and p passing end ends the loop.
    p += extra + 1;
    if (c > 0xFFFF) {
      // Above U+FFFF the code point folds as a surrogate pair: U+1F600 gives 0xF600, then 0xD83D
      // and 0xDE00.
      c -= 0x10000;
      state = fold_unit(state, 0xD800 + (c >> 10));
      state = fold_unit(state, 0xDC00 + (c & 0x3FF));
    } else {
      state = fold_unit(state, c);
    }
  }
  return state;
}

FingerprintTimes fingerprint_rows(StagedRows& rows, const std::vector<std::string>& account_keys,
                                  unsigned threads) {
  // Zero means import_threads: hardware threads clamped to 1..8.
  if (threads == 0) threads = import_threads();
  return Fingerprinter(rows, account_keys, threads).run();
}
