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
#include "base/name_key.h"
#include "fast_import/book_years.h"
#include "fast_import/import_amount.h"
#include "fast_import/on_threads.h"
#include "fast_import/qif_line_ends.h"
#include "fast_import/qif_long_line.h"
#include "fast_import/qif_section.h"
#include "fast_import/qif_skipped_sections.h"
#include "fast_import/split_total.h"
#include "fast_import/text_space.h"

namespace {

// What a piece saw besides its rows and warnings, in order; the merge replays these events. Each event's
// `index` points into the piece's list of its kind; a counted event (rows, investment records of the
// current account, other records not imported, records of a section not read) stands for `count` of
// its kind, with the same index, in a row.
struct QifEvent {
  enum class Kind : std::uint8_t { type_header, account, rows, category, investment, unsupported, skipped };
  Kind kind;
  std::uint32_t index = 0;
  std::uint32_t count = 1;
};

// A section this parser does not read: its lower-cased text and the header line that opened it,
// as a warning quotes it.
struct SkippedSection {
  std::string section;
  std::string header;
};

// One piece's results besides its rows, which it writes in place as far as the room made for it
// goes and into `overflow` after that: how many it made, their split lines and tags (which the
// rows index from the piece's own lists), and its events.
struct QifChunkResult {
  std::size_t made = 0;
  std::vector<StagedRow> overflow;
  std::vector<StagedSplit> splits;
  std::vector<TextRef> tags;
  std::vector<QifEvent> events;
  std::vector<std::string> type_headers;  // section texts
  std::vector<QifAccountEntry> accounts;  // name and type of each account-list record
  std::vector<QifCategoryEntry> categories;
  std::vector<SkippedSection> skipped;  // sections not read that records were dropped from
  ImportWarnings warnings;
  QifDateTally dates;
  std::size_t bad_dates = 0;  // records skipped whose date line the order does not read
  std::size_t undated = 0;    // records skipped without a date line (not the empty ones)
  bool lines = false;         // a line that is not blank
  bool headers = false;       // a header line
};

std::string_view trim_line_end(std::string_view line) {
  if (line.empty()) return line;
  auto last = static_cast<unsigned char>(line.back());
  if (last < 0x80 && space_length_at(line, line.size() - 1) == 0) return line;
  return trim_end(line);
}

// The value trimmed; none when absent or empty.
std::optional<std::string_view> present_text(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view t = trim(*value);
  if (t.empty()) return std::nullopt;
  return t;
}

ClearedStatus cleared_status(std::optional<std::string_view> value) {
  if (!value) return 0;
  std::string_view c = trim(*value);
  if (c == "c" || c == "C" || c == "*") return 'c';
  if (c == "R" || c == "X") return 'R';
  return 0;
}

bool starts_with_type_header(std::string_view line) {
  static constexpr std::string_view kPrefix = "!type:";
  return equals_ascii_lower(line.substr(0, kPrefix.size()), kPrefix);
}

// The room made for a piece's rows before it is parsed. No piece makes more rows than it has
// carets, plus one for a record that the end of the text closes; and a real file's records take
// more than this many bytes each, so that a text of carets cannot ask for many times its size.
// A piece with more rows than its room puts the rest aside.
constexpr std::size_t kRoomBytesPerRow = 24;

std::size_t row_room(std::string_view text) {
  std::size_t carets = 0;
  for (std::size_t pos = text.find('^'); pos != std::string_view::npos; pos = text.find('^', pos + 1)) ++carets;
  return std::min(carets, text.size() / kRoomBytesPerRow) + 1;
}

// One sequential pass: the field table of the open record and the section it belongs to.
class RecordParser {
 public:
  RecordParser(const ImportText& text, std::string_view section, std::string_view header, QifDateOrder order,
               QifChunkResult& out, StagedRow* rows, std::size_t room)
      : text_(text),
        section_(section),
        header_(header),
        kind_(classify_qif_section(section_)),
        order_(order),
        out_(out),
        rows_(rows),
        room_(room),
        last_year_(last_book_year()) {}

  void line(std::string_view raw) {
    std::string_view l = trim_line_end(raw);
    if (l.empty()) return;
    out_.lines = true;
    char code = l[0];
    if (code == '!') {
      out_.headers = true;
      return header(l);
    }
    if (l == "^") return end_record();
    if (kind_ == QifSectionKind::prices) return add_event(QifEvent::Kind::unsupported, 0);
    l = cut_long_line(l, out_.warnings);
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

  TextRef ref(std::optional<std::string_view> value) const { return value ? text_.in_file(*value) : TextRef{}; }

  void add_event(QifEvent::Kind kind, std::size_t index) {
    auto& events = out_.events;
    bool counted = kind == QifEvent::Kind::rows || kind == QifEvent::Kind::investment ||
                   kind == QifEvent::Kind::unsupported || kind == QifEvent::Kind::skipped;
    if (counted && !events.empty() && events.back().kind == kind && events.back().index == index) {
      ++events.back().count;
      return;
    }
    events.push_back(QifEvent{kind, static_cast<std::uint32_t>(index), 1});
  }

  void header(std::string_view line) {
    if (!qif_header_keeps_section(line)) header_ = line;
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
          out_.accounts.push_back(QifAccountEntry{std::string(*name), std::move(type), 0, 0});
          add_event(QifEvent::Kind::account, out_.accounts.size() - 1);
        }
        break;
      case QifSectionKind::transactions:
        make_row();
        break;
      case QifSectionKind::category_list:
        if (auto name = present_text(field('N'))) {
          out_.categories.push_back(QifCategoryEntry{std::string(*name), field('I').has_value()});
          add_event(QifEvent::Kind::category, out_.categories.size() - 1);
        }
        break;
      case QifSectionKind::investment:
        add_event(section_ == "invst" ? QifEvent::Kind::investment : QifEvent::Kind::unsupported, 0);
        break;
      case QifSectionKind::none:
        if (!section_.empty() && present_.any() && !is_quietly_skipped_section(section_)) skip_record();
        break;
      case QifSectionKind::prices:
        break;
    }
    present_.reset();
    splits_.clear();
  }

  void skip_record() {
    auto& skipped = out_.skipped;
    if (skipped.empty() || skipped.back().section != section_) skipped.push_back(SkippedSection{section_, quoted_text(header_)});
    add_event(QifEvent::Kind::skipped, skipped.size() - 1);
  }

  // Adds the class as a tag of the row being made unless it already has it.
  void add_tag(std::size_t first_tag, std::optional<std::string_view> tag) {
    if (!tag) return;
    for (std::size_t i = first_tag; i < out_.tags.size(); ++i)
      if (text_.view(out_.tags[i]) == *tag) return;
    out_.tags.push_back(text_.in_file(*tag));
  }

  void make_row() {
    auto date_field = field('D');
    QifDateReadings readings = date_field ? read_qif_date(*date_field) : QifDateReadings{};
    out_.dates.count(readings);
    auto date = readings[date_order_index(order_)];
    if (!date) {
      if (date_field)
        ++out_.bad_dates;
      else if (present_.any())
        ++out_.undated;
      out_.warnings.add(WarningKind::bad_date, [&] {
        if (date_field) return fmt::format("Skipped record in {}: Bad date \"{}\"", section_, *date_field);
        if (present_.none()) return fmt::format("Skipped empty record in {} (\"^\" with nothing before it)", section_);
        return fmt::format("Skipped record in {}: it has no date (no \"D\" line)", section_);
      });
      return;
    }
    add_event(QifEvent::Kind::rows, 0);
    StagedRow& row = (out_.made < room_ ? rows_[out_.made] : out_.overflow.emplace_back()) = StagedRow{};
    ++out_.made;
    row.date = *date;
    auto payee = present_text(field('P'));
    // The amount's warning before the split lines', in the order the page reads them.
    auto total = field('T') ? field('T') : field('U');
    auto amount = import_amount(total, *date, payee, out_.warnings);
    row.amount = amount.value_or(0);
    row.unreadable_amount = !amount;
    QifCategoryParts whole = split_qif_category(field('L'));
    row.category = ref(whole.category);
    row.transfer = ref(whole.transfer);
    std::size_t first_tag = out_.tags.size();
    add_tag(first_tag, whole.tag);
    row.first_split = static_cast<std::uint32_t>(out_.splits.size());
    row.split_count = static_cast<std::uint32_t>(splits_.size());
    for (const auto& pending : splits_) {
      QifCategoryParts parts = split_qif_category(pending.category);
      add_tag(first_tag, parts.tag);
      auto split_amount = import_amount(pending.amount, *date, payee, out_.warnings);
      row.unreadable_amount |= !split_amount;
      out_.splits.push_back(StagedSplit{ref(parts.category), ref(parts.transfer), ref(present_text(pending.memo)),
                                        split_amount.value_or(0)});
    }
    if (row.split_count > 0) balance_split_lines(row, total && !trim(*total).empty(), out_.splits, payee, out_.warnings);
    // Written as 0 only when the user includes it.
    row.include = !row.unreadable_amount;
    if (!in_book_years(row.date, last_year_)) {
      row.include = false;
      out_.warnings.add(WarningKind::other, [&] { return out_of_years_warning(row.date, payee, last_year_); });
    }
    row.first_tag = static_cast<std::uint32_t>(first_tag);
    row.tag_count = static_cast<std::uint32_t>(out_.tags.size() - first_tag);
    row.payee = ref(payee);
    row.memo = ref(present_text(field('M')));
    row.num = ref(present_text(field('N')));
    row.cleared = cleared_status(field('C'));
  }

  const ImportText& text_;
  std::string section_;
  std::string_view header_;  // the header line that opened the section, as written
  QifSectionKind kind_;
  QifDateOrder order_;
  QifChunkResult& out_;
  StagedRow* rows_;  // the room for the piece's rows
  std::size_t room_;
  int last_year_;  // the last year books can hold
  std::array<std::string_view, 128> values_{};
  std::bitset<128> present_;
  std::vector<PendingSplit> splits_;
};

// One sequential pass over a piece, writing its rows into the room from `rows` on.
QifChunkResult parse_qif_records(const ImportText& text, std::string_view piece, std::string_view initial_section,
                                 std::string_view initial_header, QifDateOrder order, StagedRow* rows, std::size_t room) {
  QifChunkResult out;
  RecordParser parser(text, initial_section, initial_header, order, out, rows, room);
  const char* p = piece.data();
  const char* end = p + piece.size();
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
  std::string section;      // the section after the line
  std::string_view header;  // the line that opened that section
};

std::vector<HeaderLine> header_lines(std::string_view text) {
  std::vector<HeaderLine> headers;
  std::string section;
  std::string_view header;
  // "!" is rare outside header lines, so the search goes from one "!" to the next.
  for (std::size_t start = text.find('!'); start != std::string_view::npos; start = text.find('!', start + 1)) {
    if (start > 0 && text[start - 1] != '\n') continue;
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = trim_end(text.substr(start, end - start));
    if (!qif_header_keeps_section(line)) header = line;
    section = parse_qif_header(section, line);
    headers.push_back(HeaderLine{start, section, header});
  }
  return headers;
}

// The last header line before a piece: the piece begins in its section.
const HeaderLine* header_before(const std::vector<HeaderLine>& headers, std::size_t pos) {
  auto after = std::lower_bound(headers.begin(), headers.end(), pos,
                                [](const HeaderLine& h, std::size_t p) { return h.start < p; });
  return after == headers.begin() ? nullptr : &*std::prev(after);
}

constexpr std::string_view kInvestmentType = "investment";
// The account of investment records that follow a cash account's with no account record between;
// the page's QIF reader names it alike.
constexpr std::string_view kSeparateInvestments = "Imported investments";

// Consecutive rows of one piece that belong to one account (its index before renumbering).
struct RowRun {
  std::uint32_t count;
  std::size_t account;
};

// The merge of the pieces' events and warnings: accounts, categories, warnings and counts, and
// which account each piece's rows belong to.
struct MergedEvents {
  ParsedQif parsed;  // without rows
  std::vector<std::vector<RowRun>> runs;
  std::vector<std::size_t> renumber;
};

MergedEvents replay_events(std::vector<QifChunkResult>& chunks) {
  MergedEvents merged;
  ParsedQif& out = merged.parsed;
  std::unordered_map<std::string, std::size_t> by_name;
  std::optional<std::size_t> current;
  ImportWarnings warnings;
  SkippedRecords skipped;
  auto current_account = [&] {
    if (!current) {
      out.accounts.emplace_back();
      current = out.accounts.size() - 1;
    }
    return *current;
  };
  // The account of that name (as the books compare names) met so far, or a new one.
  auto named_account = [&](const std::string& name) {
    auto [it, added] = by_name.try_emplace(name_key(name), out.accounts.size());
    if (added) out.accounts.push_back(QifAccountEntry{name, std::nullopt, 0, 0});
    return it->second;
  };
  merged.runs.resize(chunks.size());
  bool lines = false, headers = false;
  for (std::size_t piece = 0; piece < chunks.size(); ++piece) {
    QifChunkResult& chunk = chunks[piece];
    lines |= chunk.lines;
    headers |= chunk.headers;
    for (const QifEvent& event : chunk.events) {
      switch (event.kind) {
        case QifEvent::Kind::type_header: {
          const std::string& section = chunk.type_headers[event.index];
          // Investment records after a cash account's, with no account record between: an account of their own.
          if (section == "invst" && current) {
            const auto& type = out.accounts[*current].type;
            if (type && *type != kInvestmentType) current = named_account(std::string(kSeparateInvestments));
          }
          auto& account = out.accounts[current_account()];
          if (!account.type) account.type = map_qif_account_type(section);
          break;
        }
        case QifEvent::Kind::account: {
          auto& named = chunk.accounts[event.index];
          current = named_account(*named.name);
          if (named.type) out.accounts[*current].type = named.type;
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
        case QifEvent::Kind::investment:
          out.accounts[current_account()].investment += event.count;
          out.unsupported += event.count;
          break;
        case QifEvent::Kind::unsupported:
          out.unsupported += event.count;
          break;
        case QifEvent::Kind::skipped:
          skipped.count(chunk.skipped[event.index].section, chunk.skipped[event.index].header, event.count);
          out.unread += event.count;
          break;
      }
    }
    out.bad_dates += chunk.bad_dates;
    out.unread += chunk.bad_dates + chunk.undated;
    warnings.append(std::move(chunk.warnings));
  }
  out.headerless = lines && !headers;
  skipped.warn(warnings);
  out.warnings = std::move(warnings).texts();
  merged.renumber.resize(out.accounts.size());
  std::vector<QifAccountEntry> kept;
  for (std::size_t i = 0; i < out.accounts.size(); ++i) {
    merged.renumber[i] = kept.size();
    if (out.accounts[i].name || out.accounts[i].rows > 0) kept.push_back(std::move(out.accounts[i]));
  }
  out.accounts = std::move(kept);
  return merged;
}

// The pieces' rows were written into the room made for each (the rest put aside); they now get
// their accounts and their split lines' and tags' places in the joined lists, each piece on a
// thread of its own, and then close up, piece after piece, in file order.
ParsedQif merge_qif_chunks(ImportText text, std::vector<QifChunkResult> chunks, StagedRowList rows,
                           const std::vector<std::size_t>& room_at) {
  MergedEvents merged = replay_events(chunks);
  std::size_t count = chunks.size();
  std::vector<std::size_t> split_at(count + 1), tag_at(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    split_at[i + 1] = split_at[i] + chunks[i].splits.size();
    tag_at[i + 1] = tag_at[i] + chunks[i].tags.size();
  }
  StagedRows& out = merged.parsed.rows;
  out.text = std::move(text);
  out.splits.reserve(split_at[count]);
  out.tags.reserve(tag_at[count]);
  for (const QifChunkResult& chunk : chunks) {
    out.splits.insert(out.splits.end(), chunk.splits.begin(), chunk.splits.end());
    out.tags.insert(out.tags.end(), chunk.tags.begin(), chunk.tags.end());
  }
  auto row_of = [&](std::size_t i, std::size_t k) -> StagedRow& {
    std::size_t room = room_at[i + 1] - room_at[i];
    return k < room ? rows[room_at[i] + k] : chunks[i].overflow[k - room];
  };
  on_threads(count, [&](std::size_t i) {
    std::size_t k = 0;
    for (const RowRun& run : merged.runs[i]) {
      for (std::uint32_t n = 0; n < run.count; ++n, ++k) {
        StagedRow& row = row_of(i, k);
        row.account = static_cast<std::uint32_t>(merged.renumber[run.account]);
        row.first_split += static_cast<std::uint32_t>(split_at[i]);
        row.first_tag += static_cast<std::uint32_t>(tag_at[i]);
      }
    }
  });
  bool overflowed = std::any_of(chunks.begin(), chunks.end(), [](const QifChunkResult& c) { return !c.overflow.empty(); });
  if (overflowed) {
    StagedRowList joined;
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t k = 0; k < chunks[i].made; ++k) joined.push_back(row_of(i, k));
    out.list = std::move(joined);
    return std::move(merged.parsed);
  }
  std::size_t made = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (room_at[i] != made)
      std::memmove(rows.data() + made, rows.data() + room_at[i], chunks[i].made * sizeof(StagedRow));
    made += chunks[i].made;
  }
  rows.resize(made);
  out.list = std::move(rows);
  return std::move(merged.parsed);
}

ParsedQif parse_body(ImportText text, std::size_t body_start, QifDateOrder order, unsigned pieces) {
  std::string_view body = text.file().substr(body_start);
  std::vector<std::size_t> cuts = pieces <= 1 ? std::vector<std::size_t>{0, body.size()} : cut_points(body, pieces);
  std::vector<HeaderLine> headers = cuts.size() > 2 ? header_lines(body) : std::vector<HeaderLine>{};
  std::size_t count = cuts.size() - 1;
  auto piece = [&](std::size_t i) { return body.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<std::size_t> room_at(count + 1);
  on_threads(count, [&](std::size_t i) { room_at[i + 1] = row_room(piece(i)); });
  for (std::size_t i = 0; i < count; ++i) room_at[i + 1] += room_at[i];
  // Sized without being written: each piece's thread is the first to touch its rows.
  StagedRowList rows(room_at[count]);
  std::vector<QifChunkResult> results(count);
  on_threads(count, [&](std::size_t i) {
    const HeaderLine* before = header_before(headers, cuts[i]);
    results[i] = parse_qif_records(text, piece(i), before ? std::string_view(before->section) : std::string_view{},
                                   before ? before->header : std::string_view{}, order, rows.data() + room_at[i],
                                   room_at[i + 1] - room_at[i]);
  });
  QifDateTally dates;
  for (const QifChunkResult& result : results) dates.add(result.dates);
  ParsedQif parsed = merge_qif_chunks(std::move(text), std::move(results), std::move(rows), room_at);
  parsed.better_date_order = better_date_order(dates, order);
  return parsed;
}

}  // namespace

unsigned qif_piece_count(std::size_t text_bytes, unsigned processors) {
  if (text_bytes < kQifParallelBytes || processors <= 1) return 1;
  return std::min(processors, kQifMaxPieces);
}

ParsedQif parse_qif_in_pieces(std::string text, QifDateOrder order, unsigned pieces) {
  end_lines_at_lone_cr(text);
  return parse_body(ImportText(std::move(text)), 0, order, pieces);
}

ParsedQif parse_qif(std::string text, QifDateOrder order) {
  end_lines_at_lone_cr(text);
  std::size_t start = std::string_view(text).starts_with("\xEF\xBB\xBF") ? 3 : 0;
  unsigned pieces = qif_piece_count(text.size() - start, std::thread::hardware_concurrency());
  return parse_body(ImportText(std::move(text)), start, order, pieces);
}
