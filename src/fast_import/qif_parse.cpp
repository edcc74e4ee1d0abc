#include "fast_import/qif_parse.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "base/ascii_case.h"
#include "fast_import/flatten_parallel.h"
#include "fast_import/on_threads.h"
#include "fast_import/prefault.h"
#include "fast_import/qif_section.h"
#include "fast_import/text_space.h"
#include "fast_import/unicode_lower.h"

namespace {

// Room reserved before a pass: one row and one event per this many bytes of text.
constexpr std::size_t kBytesPerReservedRow = 40;

std::string_view trim_line_end(std::string_view line) {
  if (line.empty()) return line;
  auto last = static_cast<unsigned char>(line.back());
  if (last < 0x80 && space_length_at(line, line.size() - 1) == 0) return line;
  return trim_end(line);
}

std::optional<std::string> present_text(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view t = trim(*value);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::string cleared_status(std::optional<std::string_view> value) {
  if (!value) return {};
  std::string_view c = trim(*value);
  if (c == "c" || c == "C" || c == "*") return "c";
  if (c == "R" || c == "X") return "R";
  return {};
}

bool starts_with_type_header(std::string_view line) {
  static constexpr std::string_view kPrefix = "!type:";
  return equals_ascii_lower(line.substr(0, kPrefix.size()), kPrefix);
}

// Where a pass puts the rows it makes: appended to the piece's own list, written one after the
// other into rows made ahead of time, or only counted.
struct RowTarget {
  enum class Mode { append, write, count } mode = Mode::append;
  StagedRow* next = nullptr;  // write: the place of the next row
  std::size_t made = 0;
};

// One sequential pass: the field table of the open record and the section it belongs to.
class RecordParser {
 public:
  RecordParser(std::string_view section, QifDateOrder order, QifChunkResult& out, RowTarget& target)
      : section_(section), kind_(classify_qif_section(section_)), order_(order), out_(out), target_(target) {}

  void line(std::string_view raw) {
    std::string_view l = trim_line_end(raw);
    if (l.empty()) return;
    char code = l[0];
    if (code == '!') return header(l);
    if (l == "^") return end_record();
    if (kind_ == QifSectionKind::prices) return add_event(QifEvent::Kind::unsupported, 0);
    if (static_cast<unsigned char>(code) >= 0x80) return;
    std::string_view value = l.substr(1);
    if (kind_ == QifSectionKind::transactions) {
      if (code == 'S') {
        splits_.push_back(PendingSplit{value, std::nullopt, std::nullopt});
        return;
      }
      if ((code == 'E' || code == '$') && !splits_.empty()) {
        (code == 'E' ? splits_.back().memo : splits_.back().amount) = value;
        return;
      }
    }
    auto slot = static_cast<unsigned char>(code);
    if (!present_[slot]) {
      present_[slot] = true;
      values_[slot] = value;
    }
  }

  // The text ended: an open record with stored fields ends as if a "^" followed.
  void finish() {
    if (present_.any()) end_record();
  }

 private:
  struct PendingSplit {
    std::string_view category;
    std::optional<std::string_view> memo;
    std::optional<std::string_view> amount;
  };

  std::optional<std::string_view> field(char code) const {
    auto slot = static_cast<unsigned char>(code);
    if (!present_[slot]) return std::nullopt;
    return values_[slot];
  }

  void add_event(QifEvent::Kind kind, std::size_t index) {
    auto& events = out_.events;
    bool counted = kind == QifEvent::Kind::rows || kind == QifEvent::Kind::unsupported;
    if (counted && !events.empty() && events.back().kind == kind) {
      ++events.back().count;
      return;
    }
    events.push_back(QifEvent{kind, static_cast<std::uint32_t>(index), 1});
  }

  void header(std::string_view line) {
    section_ = parse_qif_header(section_, line);
    kind_ = classify_qif_section(section_);
    if (starts_with_type_header(line) && (kind_ == QifSectionKind::transactions || section_ == "invst")) {
      out_.type_headers.push_back(section_);
      add_event(QifEvent::Kind::type_header, out_.type_headers.size() - 1);
    }
  }

  void end_record() {
    switch (kind_) {
      case QifSectionKind::account_list:
        if (auto name = present_text(field('N'))) {
          auto type_field = field('T');
          auto type = type_field ? map_qif_account_type(*type_field) : std::nullopt;
          out_.accounts.push_back(QifAccountEntry{std::move(name), std::move(type), 0});
          add_event(QifEvent::Kind::account, out_.accounts.size() - 1);
        }
        break;
      case QifSectionKind::transactions:
        make_row();
        break;
      case QifSectionKind::category_list:
        if (auto name = present_text(field('N'))) {
          out_.categories.push_back(QifCategoryEntry{std::move(*name), field('I').has_value()});
          add_event(QifEvent::Kind::category, out_.categories.size() - 1);
        }
        break;
      case QifSectionKind::investment:
        add_event(QifEvent::Kind::unsupported, 0);
        break;
      case QifSectionKind::prices:
      case QifSectionKind::none:
        break;
    }
    present_.reset();
    splits_.clear();
  }

  void make_row() {
    auto date_field = field('D');
    auto date = date_field ? parse_qif_date(*date_field, order_) : std::nullopt;
    if (!date) {
      out_.warnings.push_back(fmt::format("Skipped record in {}: Bad date \"{}\"", section_,
                                          date_field ? *date_field : std::string_view("undefined")));
      add_event(QifEvent::Kind::warning, out_.warnings.size() - 1);
      return;
    }
    add_event(QifEvent::Kind::rows, 0);
    ++target_.made;
    if (target_.mode == RowTarget::Mode::count) return;
    StagedRow& row = target_.mode == RowTarget::Mode::write ? *target_.next++ : out_.rows.emplace_back();
    row.date = std::move(*date);
    QifCategoryParts whole = split_qif_category(field('L'));
    row.category = std::move(whole.category);
    row.transfer = std::move(whole.transfer);
    if (whole.tag) row.tags.push_back(std::move(*whole.tag));
    row.splits.reserve(splits_.size());
    for (const auto& pending : splits_) {
      QifCategoryParts parts = split_qif_category(pending.category);
      if (parts.tag && std::find(row.tags.begin(), row.tags.end(), *parts.tag) == row.tags.end())
        row.tags.push_back(std::move(*parts.tag));
      row.splits.push_back(StagedSplit{std::move(parts.category), std::move(parts.transfer),
                                       present_text(pending.memo), parse_qif_amount(pending.amount).value_or(0)});
    }
    auto amount_field = field('T') ? field('T') : field('U');
    row.amount = parse_qif_amount(amount_field).value_or(0);
    row.payee = present_text(field('P'));
    row.memo = present_text(field('M'));
    row.num = present_text(field('N'));
    row.cleared = cleared_status(field('C'));
  }

  std::string section_;
  QifSectionKind kind_;
  QifDateOrder order_;
  QifChunkResult& out_;
  RowTarget& target_;
  std::array<std::string_view, 128> values_{};
  std::bitset<128> present_;
  std::vector<PendingSplit> splits_;
};

// Positions where pieces begin: after a line that is exactly "^", near equal shares of the text.
std::vector<std::size_t> cut_points(std::string_view text, unsigned pieces) {
  std::vector<std::size_t> cuts{0};
  for (unsigned i = 1; i < pieces; ++i) {
    std::size_t target = text.size() * i / pieces;
    std::size_t from = std::max(target, cuts.back());
    for (std::size_t hit; (hit = text.find("\n^", from)) != std::string_view::npos; from = hit + 2) {
      std::size_t p = hit + 2;
      if (p < text.size() && text[p] == '\r') ++p;
      if (p >= text.size() || text[p] != '\n') continue;
      if (p + 1 < text.size() && p + 1 > cuts.back()) cuts.push_back(p + 1);
      break;
    }
  }
  cuts.push_back(text.size());
  return cuts;
}

struct HeaderLine {
  std::size_t start;
  std::string section;  // the section after the line
};

std::vector<HeaderLine> header_lines(std::string_view text) {
  std::vector<HeaderLine> headers;
  std::string section;
  // "!" is rare outside header lines, so the search goes from one "!" to the next.
  for (std::size_t start = text.find('!'); start != std::string_view::npos; start = text.find('!', start + 1)) {
    if (start > 0 && text[start - 1] != '\n') continue;
    std::size_t end = std::min(text.find('\n', start), text.size());
    section = parse_qif_header(section, trim_end(text.substr(start, end - start)));
    headers.push_back(HeaderLine{start, section});
  }
  return headers;
}

std::string_view section_before(const std::vector<HeaderLine>& headers, std::size_t pos) {
  auto after = std::lower_bound(headers.begin(), headers.end(), pos,
                                [](const HeaderLine& h, std::size_t p) { return h.start < p; });
  return after == headers.begin() ? std::string_view{} : std::string_view(std::prev(after)->section);
}

QifChunkResult parse_pass(std::string_view text, std::string_view initial_section, QifDateOrder order,
                          RowTarget& target) {
  QifChunkResult out;
  if (target.mode == RowTarget::Mode::append) out.rows.reserve(text.size() / kBytesPerReservedRow);
  out.events.reserve(text.size() / kBytesPerReservedRow);
  RecordParser parser(initial_section, order, out, target);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* line_end = nl ? nl : end;
    parser.line(std::string_view(p, static_cast<std::size_t>(line_end - p)));
    p = line_end + 1;
  }
  parser.finish();
  out.events.shrink_to_fit();
  return out;
}

// Consecutive rows of one piece that belong to one account (its index before renumbering).
struct RowRun {
  std::uint32_t count;
  std::size_t account;
};

// The merge of the pieces' events: accounts, categories, warnings and counts, and which account
// each piece's rows belong to.
struct MergedEvents {
  ParsedQif parsed;  // without rows
  std::vector<std::vector<RowRun>> runs;
  std::vector<std::size_t> renumber;

  // Sets the account of the piece's rows, which start at `rows`.
  void assign_accounts(std::size_t piece, StagedRow* rows) const {
    for (const RowRun& run : runs[piece])
      for (std::uint32_t i = 0; i < run.count; ++i) (rows++)->account = renumber[run.account];
  }
};

MergedEvents replay_events(std::vector<QifChunkResult>& chunks) {
  MergedEvents merged;
  ParsedQif& out = merged.parsed;
  std::unordered_map<std::string, std::size_t> by_name;
  std::optional<std::size_t> current;
  auto current_account = [&] {
    if (!current) {
      out.accounts.emplace_back();
      current = out.accounts.size() - 1;
    }
    return *current;
  };
  merged.runs.resize(chunks.size());
  for (std::size_t piece = 0; piece < chunks.size(); ++piece) {
    QifChunkResult& chunk = chunks[piece];
    for (const QifEvent& event : chunk.events) {
      switch (event.kind) {
        case QifEvent::Kind::type_header: {
          auto& account = out.accounts[current_account()];
          if (!account.type) account.type = map_qif_account_type(chunk.type_headers[event.index]);
          break;
        }
        case QifEvent::Kind::account: {
          auto& named = chunk.accounts[event.index];
          auto [it, added] = by_name.try_emplace(lower_text(*named.name), out.accounts.size());
          if (added) out.accounts.push_back(QifAccountEntry{named.name, std::nullopt, 0});
          if (named.type) out.accounts[it->second].type = named.type;
          current = it->second;
          break;
        }
        case QifEvent::Kind::rows: {
          std::size_t account = current_account();
          out.accounts[account].rows += event.count;
          merged.runs[piece].push_back(RowRun{event.count, account});
          break;
        }
        case QifEvent::Kind::category:
          out.categories.push_back(std::move(chunk.categories[event.index]));
          break;
        case QifEvent::Kind::warning:
          out.warnings.push_back(std::move(chunk.warnings[event.index]));
          break;
        case QifEvent::Kind::unsupported:
          out.unsupported += event.count;
          break;
      }
    }
  }
  merged.renumber.resize(out.accounts.size());
  std::vector<QifAccountEntry> kept;
  for (std::size_t i = 0; i < out.accounts.size(); ++i) {
    merged.renumber[i] = kept.size();
    if (out.accounts[i].name || out.accounts[i].rows > 0) kept.push_back(std::move(out.accounts[i]));
  }
  out.accounts = std::move(kept);
  return merged;
}

// The room made for rows before they are counted: no more than the text has "^" lines, plus the
// record that the text's end closes, and no more than one pass reserves. Carets alone would let a
// text of carets ask for hundreds of times its size; a text with more rows grows the room later.
std::size_t row_room(std::string_view text) {
  std::size_t carets = 0;
  for (std::size_t pos = text.find('^'); pos != std::string_view::npos; pos = text.find('^', pos + 1)) ++carets;
  return std::min(carets + 1, text.size() / kBytesPerReservedRow + 1);
}

}  // namespace

QifChunkResult parse_qif_records(std::string_view text, std::string_view initial_section, QifDateOrder order) {
  RowTarget append;
  return parse_pass(text, initial_section, order, append);
}

ParsedQif merge_qif_chunks(std::vector<QifChunkResult> chunks) {
  MergedEvents merged = replay_events(chunks);
  on_threads(chunks.size(), [&](std::size_t piece) { merged.assign_accounts(piece, chunks[piece].rows.data()); });
  std::vector<std::vector<StagedRow>> pieces;
  pieces.reserve(chunks.size());
  for (auto& chunk : chunks) pieces.push_back(std::move(chunk.rows));
  merged.parsed.rows = pieces.empty() ? std::vector<StagedRow>{} : flatten_parallel(std::move(pieces));
  return std::move(merged.parsed);
}

unsigned qif_piece_count(std::size_t text_bytes, unsigned processors) {
  if (text_bytes < kQifParallelBytes || processors <= 1) return 1;
  return std::min(processors, kQifMaxPieces);
}

ParsedQif parse_qif_in_pieces(std::string_view text, QifDateOrder order, unsigned pieces) {
  if (pieces <= 1) {
    std::vector<QifChunkResult> single;
    single.push_back(parse_qif_records(text, {}, order));
    return merge_qif_chunks(std::move(single));
  }
  // Room for every row is made on its own thread while the text is cut and a first pass counts
  // each piece's rows; the second pass then writes every row straight into its final place.
  std::vector<StagedRow> rows;
  std::jthread room([&rows, text, pieces] {
    std::size_t room = row_room(text);
    rows.reserve(room);
    prefault_pages(rows.data(), room * sizeof(StagedRow), pieces);
    rows.resize(room);
  });
  std::vector<std::size_t> cuts = cut_points(text, pieces);
  std::vector<HeaderLine> headers = header_lines(text);
  std::size_t count = cuts.size() - 1;
  auto piece_text = [&](std::size_t i) { return text.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<std::size_t> made(count);
  on_threads(count, [&](std::size_t i) {
    RowTarget counter{RowTarget::Mode::count};
    parse_pass(piece_text(i), section_before(headers, cuts[i]), order, counter);
    made[i] = counter.made;
  });
  room.join();
  std::vector<std::size_t> offsets(count + 1);
  for (std::size_t i = 0; i < count; ++i) offsets[i + 1] = offsets[i] + made[i];
  rows.resize(offsets[count]);
  std::vector<QifChunkResult> results(count);
  on_threads(count, [&](std::size_t i) {
    RowTarget writer{RowTarget::Mode::write, rows.data() + offsets[i]};
    results[i] = parse_pass(piece_text(i), section_before(headers, cuts[i]), order, writer);
  });
  MergedEvents merged = replay_events(results);
  on_threads(count, [&](std::size_t i) { merged.assign_accounts(i, rows.data() + offsets[i]); });
  merged.parsed.rows = std::move(rows);
  return std::move(merged.parsed);
}

ParsedQif parse_qif(std::string_view text, QifDateOrder order) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return parse_qif_in_pieces(text, order, qif_piece_count(text.size(), std::thread::hardware_concurrency()));
}
