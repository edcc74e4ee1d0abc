#include "sql_guard/statement_guard.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/ascii_case.h"
#include "base/quoted_text.h"
#include "sql_guard/guard_pragma.h"

namespace {

constexpr std::size_t kShortestKeyword = 4;
constexpr std::size_t kLongestKeyword = 9;

std::unexpected<std::string> reject(std::string text) { return std::unexpected(std::move(text)); }

bool is_name(const SqlToken& t) { return t.kind == TokenKind::word || t.kind == TokenKind::quoted_name; }

// Where SQLite expects a name it takes a string literal for one: INSERT INTO 'meta' writes meta.
bool is_name_in_place(const SqlToken& t) { return is_name(t) || t.kind == TokenKind::string; }

bool is_word(const SqlToken& t, std::string_view upper) {
  return t.kind == TokenKind::word && ascii_upper(t.text) == upper;
}

// The statement's tokens without blanks and comments.
std::vector<SqlToken> significant(std::string_view sql) {
  auto tokens = sql_tokens(sql);
  std::erase_if(tokens, [](const SqlToken& t) { return t.kind == TokenKind::space; });
  return tokens;
}

// The words of the text (split at White_Space), upper-cased and joined with single blanks.
std::string canonical_text(std::string_view stripped) {
  std::string out;
  std::size_t i = 0;
  bool gap = false;
  while (i < stripped.size()) {
    if (auto n = white_space_length(stripped, i); n > 0) {
      gap = true;
      i += n;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    const char c = stripped[i++];
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

std::string_view first_word(std::string_view canonical) { return canonical.substr(0, canonical.find(' ')); }

// SQLite's own rule (sqlite3_complete) for where a statement ends: at a semicolon, except inside
// the body of CREATE [TEMP] TRIGGER, which ends only at "; END ;".
class StatementEnds {
 public:
  // Feeds one token; true when it is the semicolon that ends the current statement.
  bool ends_statement(const SqlToken& t) {
    static constexpr unsigned char kNext[8][8] = {
        // semi  ws  other explain create temp trigger end
        {1, 0, 2, 3, 4, 2, 2, 2},  // invalid
        {1, 1, 2, 3, 4, 2, 2, 2},  // start
        {1, 2, 2, 2, 2, 2, 2, 2},  // normal
        {1, 3, 3, 2, 4, 2, 2, 2},  // explain
        {1, 4, 2, 2, 2, 4, 5, 2},  // create
        {6, 5, 5, 5, 5, 5, 5, 5},  // trigger
        {6, 6, 5, 5, 5, 5, 5, 7},  // semi
        {1, 7, 5, 5, 5, 5, 5, 5},  // end
    };
    state_ = kNext[state_][token_class(t)];
    return t.kind == TokenKind::semicolon && state_ == 1;
  }

 private:
  static int token_class(const SqlToken& t) {
    switch (t.kind) {
      case TokenKind::semicolon: return 0;
      case TokenKind::space: return 1;
      case TokenKind::word: break;
      default: return 2;
    }
    const auto w = ascii_upper(t.text);
    if (w == "EXPLAIN") return 3;
    if (w == "CREATE") return 4;
    if (w == "TEMP" || w == "TEMPORARY") return 5;
    if (w == "TRIGGER") return 6;
    if (w == "END") return 7;
    return 2;
  }
  int state_ = 0;
};

// Migration mode lets "DROP INDEX [IF EXISTS] name" through for a plain name.
bool is_plain_index_drop(std::string_view canonical) {
  constexpr std::string_view kDropIndex = "DROP INDEX ";
  constexpr std::string_view kIfExists = "IF EXISTS ";
  if (!canonical.starts_with(kDropIndex)) return false;
  auto rest = canonical.substr(kDropIndex.size());
  if (canonical.size() >= 21 && rest.starts_with(kIfExists)) rest.remove_prefix(kIfExists.size());
  while (rest.ends_with(';')) rest.remove_suffix(1);
  rest = trim_white_space(rest);
  return !rest.empty() && std::all_of(rest.begin(), rest.end(), is_identifier_char);
}

bool names_load_extension(std::span<const SqlToken> tokens) {
  return std::ranges::any_of(
      tokens, [](const SqlToken& t) { return is_name(t) && name_upper(t).find("LOAD_EXTENSION") != std::string::npos; });
}

// A WITH statement that changes data (rather than one that only reads).
bool changes_data(std::span<const SqlToken> tokens) {
  int depth = 0;
  for (const auto& t : tokens) {
    if (t.text == "(") ++depth;
    if (t.text == ")") --depth;
    if (depth == 0 && (is_word(t, "INSERT") || is_word(t, "UPDATE") || is_word(t, "DELETE") || is_word(t, "REPLACE")))
      return true;
  }
  return false;
}

// Only the name qm: the last two tokens (trailing semicolons aside) must be AS and qm.
bool attaches_as_qm(std::span<const SqlToken> tokens) {
  while (!tokens.empty() && tokens.back().kind == TokenKind::semicolon) tokens = tokens.first(tokens.size() - 1);
  return tokens.size() >= 3 && is_word(tokens[tokens.size() - 2], "AS") && is_word(tokens.back(), "QM");
}

bool is_temporary_word(const SqlToken& t) { return is_word(t, "TEMP") || is_word(t, "TEMPORARY"); }

// What a CREATE statement makes, read from its tokens as SQLite reads them, so that a quoted name
// touching the keywords around it changes nothing:
// CREATE [TEMP] [UNIQUE | VIRTUAL] kind [IF NOT EXISTS] [schema .] name.
struct Creation {
  std::string kind;  // TABLE, VIEW, TRIGGER, INDEX, upper-cased
  bool temp_keyword = false;
  bool temporary = false;  // the TEMP keyword or the schema temp
  std::string name;        // upper-cased, without its quotes; empty when the text ends before it
  std::size_t after_name = 0;  // the position of the token after the name
};

Creation read_creation(std::span<const SqlToken> tokens) {
  Creation made;
  std::size_t i = 1;
  const auto has = [&](std::size_t count) { return i + count <= tokens.size(); };
  if (has(1) && is_temporary_word(tokens[i])) {
    made.temp_keyword = made.temporary = true;
    ++i;
  }
  if (has(1) && (is_word(tokens[i], "UNIQUE") || is_word(tokens[i], "VIRTUAL"))) ++i;
  if (!has(1)) return made;
  made.kind = name_upper(tokens[i++]);
  if (has(3) && is_word(tokens[i], "IF") && is_word(tokens[i + 1], "NOT") && is_word(tokens[i + 2], "EXISTS")) i += 3;
  if (has(3) && tokens[i + 1].text == ".") {
    made.temporary = made.temporary || name_upper(tokens[i]) == "TEMP";
    i += 2;
  }
  if (has(1) && is_name_in_place(tokens[i])) made.name = name_upper(tokens[i]);
  made.after_name = i + 1;
  return made;
}

// What a trigger watches and when, read from its head as SQLite reads it:
// … TRIGGER name [BEFORE | AFTER | INSTEAD OF] event [OF columns] ON [schema .] table.
struct TriggerHead {
  bool after = false;  // no timing word means BEFORE
  std::string table;   // upper-cased, without its quotes or schema
};

TriggerHead read_trigger_head(const Creation& made, std::span<const SqlToken> tokens) {
  TriggerHead head;
  if (made.after_name >= tokens.size()) return head;
  head.after = is_word(tokens[made.after_name], "AFTER");
  auto on = std::find_if(tokens.begin() + static_cast<std::ptrdiff_t>(made.after_name), tokens.end(),
                         [](const SqlToken& t) { return is_word(t, "ON"); });
  std::span<const SqlToken> rest(on, tokens.end());
  if (rest.size() >= 4 && rest[2].text == ".") rest = rest.subspan(2);
  if (rest.size() >= 2 && is_name_in_place(rest[1])) head.table = name_upper(rest[1]);
  return head;
}

bool watches_meta(const Creation& made, std::span<const SqlToken> tokens) {
  return made.kind == "TRIGGER" && read_trigger_head(made, tokens).table == "META";
}

// Whether the name at `i`, or the name after "schema ." there, is meta.
bool names_meta_at(std::span<const SqlToken> tokens, std::size_t i) {
  if (i + 2 < tokens.size() && tokens[i + 1].text == ".") i += 2;
  return i < tokens.size() && is_name_in_place(tokens[i]) && name_upper(tokens[i]) == "META";
}

// Whether a name right after one of `words` (or after a comma, with `after_comma`) is meta.
bool meta_after(std::span<const SqlToken> tokens, std::initializer_list<std::string_view> words, bool after_comma) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const bool lead = (after_comma && tokens[i].text == ",") ||
                      std::ranges::any_of(words, [&](std::string_view w) { return is_word(tokens[i], w); });
    if (lead && names_meta_at(tokens, i + 1)) return true;
  }
  return false;
}

// An index on meta, a foreign key that refers to it or a view that reads it: a unique index lets
// meta_set's replacing write delete another key's row, a foreign key fails meta_set and meta_del.
bool builds_on_meta(const Creation& made, std::span<const SqlToken> tokens) {
  if (made.kind == "INDEX") return meta_after(tokens.subspan(std::min(made.after_name, tokens.size())), {"ON"}, false);
  if (made.kind == "VIEW") return meta_after(tokens, {"FROM", "JOIN"}, true);
  return made.kind == "TABLE" && meta_after(tokens, {"REFERENCES"}, false);
}

// The statements of a trigger: the tokens after its first BEGIN.
std::span<const SqlToken> trigger_body(std::span<const SqlToken> tokens) {
  auto begin = std::ranges::find_if(tokens, [](const SqlToken& t) { return is_word(t, "BEGIN"); });
  return begin == tokens.end() ? std::span<const SqlToken>() : std::span<const SqlToken>(begin + 1, tokens.end());
}

// A trigger that writes meta would write it under the permission of whatever statement fires it;
// the engine refuses that write when it fires, which would leave every such statement refused for
// as long as the trigger lives. A trigger on meta could drop meta_set's write (RAISE(IGNORE)) or,
// itself or through whatever it writes, fail every meta_set: meta's writers log their own undo, and
// nothing watches meta; nothing else is built on it either (builds_on_meta). A temporary table or
// view named meta would take meta_set's writes away from the data file.
Verdict creation_test(const Creation& made, std::span<const SqlToken> tokens) {
  if (made.kind == "TRIGGER" && mentions_meta_table(trigger_body(tokens))) return reject(std::string(kMetaRejection));
  if (watches_meta(made, tokens)) return reject(std::string(kMetaTriggerRejection));
  if (builds_on_meta(made, tokens)) return reject(std::string(kMetaDependentRejection));
  if ((made.kind == "TABLE" || made.kind == "VIEW") && made.temporary && made.name == "META")
    return reject("SQL rejected: a temporary table or view may not take the name meta");
  return {};
}

Verdict meta_test(std::span<const SqlToken> tokens) {
  if (mentions_meta_table(tokens)) return reject(std::string(kMetaRejection));
  return {};
}

}  // namespace

std::string normalise_sql(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  for (const auto& t : sql_tokens(sql)) {
    if (t.is_comment)
      out += ' ';
    else
      out += t.text;
  }
  return out;
}

std::vector<std::string> split_statements(std::string_view sql) {
  std::vector<std::string> pieces;
  StatementEnds ends;
  std::size_t start = 0;
  auto keep = [&](std::size_t end) {
    auto piece = trim_white_space(sql.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(piece);
  };
  for (const auto& t : sql_tokens(sql)) {
    if (ends.ends_statement(t)) {
      const auto at = static_cast<std::size_t>(t.text.data() - sql.data());
      keep(at);
      start = at + 1;
    }
  }
  keep(sql.size());
  return pieces;
}

bool first_statement_attaches_qm(std::string_view sql) {
  // A keyword token is a stretch of the text itself, so text without the word cannot attach; this
  // spares every other statement a second tokenising.
  if (!contains_ascii_lower(sql, "attach")) return false;
  const auto pieces = split_statements(normalise_sql(sql));
  if (pieces.empty()) return false;
  const auto tokens = significant(pieces.front());
  return !tokens.empty() && is_word(tokens.front(), "ATTACH") && attaches_as_qm(tokens);
}

bool attaches_qm_from_parameter(std::string_view sql) {
  const auto pieces = split_statements(normalise_sql(sql));
  if (pieces.size() != 1) return false;
  auto tokens = significant(pieces.front());
  if (tokens.size() == 5 && is_word(tokens[1], "DATABASE")) tokens.erase(tokens.begin() + 1);
  if (tokens.size() != 4 || !is_word(tokens[0], "ATTACH") || !attaches_as_qm(tokens)) return false;
  const auto& file = tokens[1];
  return file.kind == TokenKind::word && std::string_view("?:@$").find(file.text.front()) != std::string_view::npos;
}

bool mentions_meta_table(std::span<const SqlToken> tokens) {
  // Schema names are dropped, so that main.meta counts as meta.
  std::vector<SqlToken> names;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is_name_in_place(tokens[i]) && i + 2 < tokens.size() && tokens[i + 1].text == "." &&
        is_name_in_place(tokens[i + 2]))
      ++i;
    else names.push_back(tokens[i]);
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const bool target = is_word(names[i], "INTO") || is_word(names[i], "FROM") || is_word(names[i], "UPDATE") ||
                        is_word(names[i], "TABLE");
    if (!target) continue;
    std::size_t j = i + 1;
    if (is_word(names[i], "UPDATE") && j + 1 < names.size() && is_word(names[j], "OR")) j += 2;
    if (j < names.size() && is_name_in_place(names[j]) && name_upper(names[j]).starts_with("META")) return true;
  }
  return false;
}

Verdict guard_statement(std::string_view sql, GuardMode mode) {
  const auto normalised = normalise_sql(sql);
  const auto stripped = trim_white_space(normalised);
  if (stripped.empty()) return {};
  const auto canonical = canonical_text(stripped);
  const std::string keyword(first_word(canonical));
  const auto tokens = significant(stripped);

  if (names_load_extension(tokens)) return reject("SQL rejected: load_extension is not allowed");
  if (mode == GuardMode::migration && is_plain_index_drop(canonical)) return {};
  if (canonical.starts_with("VACUUM") || canonical.starts_with("REINDEX"))
    return reject(fmt::format("SQL rejected: {} is not allowed", quoted_piece(keyword)));
  if (keyword.size() < kShortestKeyword || keyword.size() > kLongestKeyword)
    return reject(fmt::format("SQL rejected: statement type {} is not allowed", quoted_piece(keyword)));

  if (keyword == "SELECT" || keyword == "EXPLAIN" || keyword == "BEGIN" || keyword == "COMMIT" ||
      keyword == "ROLLBACK" || keyword == "SAVEPOINT" || keyword == "RELEASE")
    return {};
  if (keyword == "WITH") return changes_data(tokens) ? meta_test(tokens) : Verdict{};
  if (keyword == "INSERT" || keyword == "UPDATE" || keyword == "DELETE" || keyword == "REPLACE")
    return meta_test(tokens);
  if (keyword == "PRAGMA") return guard_pragma(canonical);
  if (keyword == "CREATE") {
    const Creation made = read_creation(tokens);
    if (auto verdict = creation_test(made, tokens); !verdict) return verdict;
    if (mode == GuardMode::migration || made.temp_keyword) return {};
    return reject("SQL rejected: CREATE is only allowed during migrations or for TEMP objects");
  }
  if (keyword == "ALTER") {
    if (mode == GuardMode::migration && meta_after(tokens, {"REFERENCES"}, false))
      return reject(std::string(kMetaDependentRejection));
    if (mode == GuardMode::migration) return meta_test(tokens);
    return reject("SQL rejected: ALTER is only allowed during migrations");
  }
  if (keyword == "ATTACH") {
    if (attaches_as_qm(tokens)) return {};
    return reject("SQL rejected: only ATTACH \u2026 AS qm is allowed");
  }
  if (keyword == "DETACH") {
    if (canonical == "DETACH QM" || canonical == "DETACH DATABASE QM") return {};
    return reject("SQL rejected: only DETACH qm is allowed");
  }
  if (keyword == "DROP" || keyword == "TRUNCATE") return reject(fmt::format("SQL rejected: {} is not allowed", quoted_piece(keyword)));
  return reject(fmt::format("SQL rejected: statement type {} is not allowed", quoted_piece(keyword)));
}

Verdict guard_script(std::string_view sql, GuardMode mode) {
  for (const auto& piece : split_statements(normalise_sql(sql))) {
    auto verdict = guard_statement(piece, mode);
    if (!verdict) return verdict;
  }
  return {};
}
