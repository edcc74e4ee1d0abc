// The statement guard: text checks on every SQL text the page sends through the SQL commands,
// made before SQLite sees it. A rejection is a text beginning "SQL rejected: " that the command
// answers unchanged. Pure functions; any thread may call them. The engine-level half of the
// same policy is the authorizer of page_guard.h.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sql_tokens.h"

enum class GuardMode { normal, migration };

inline constexpr std::string_view kMetaRejection = "SQL rejected: mutate meta via typed commands only";
inline constexpr std::string_view kMetaTriggerRejection = "SQL rejected: no trigger may watch meta";
inline constexpr std::string_view kMetaDependentRejection =
    "SQL rejected: no index, foreign key or view may be built on meta";

// Accept, or the rejection text.
using Verdict = std::expected<void, std::string>;

// The text with each comment replaced by one blank, as SQLite reads it.
std::string normalise_sql(std::string_view sql);

// The statements of a script in order, each trimmed and not empty, cut where SQLite ends them.
std::vector<std::string> split_statements(std::string_view sql);

Verdict guard_statement(std::string_view sql, GuardMode mode);

// The first rejection among the script's statements, or accept.
Verdict guard_script(std::string_view sql, GuardMode mode);

// True when the first statement of the text is an ATTACH under the schema name qm, by the same
// reading as the guard's own ATTACH rule.
bool first_statement_attaches_qm(std::string_view sql);

// True when the text is one statement "ATTACH [DATABASE] <parameter> AS qm": the file is then
// exactly the value bound to its one parameter.
bool attaches_qm_from_parameter(std::string_view sql);

// True when the statement names the meta table as the target or the source of a data change.
// Looks at names only, never inside string literals.
bool mentions_meta_table(std::span<const SqlToken> tokens);
