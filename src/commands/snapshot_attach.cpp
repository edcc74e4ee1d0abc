/*
 * Decides the policy of a page statement: a text whose first statement attaches nothing runs as
 * page, and "ATTACH ? AS qm" of an issued snapshot's path runs as snapshot_attach with that path
 * swapped for a read-only URI.
 */
#include "commands/snapshot_attach.h"

#include "base/sqlite_uri.h"
#include "sql_guard/refusal_words.h"
#include "sql_guard/statement_guard.h"

std::expected<StatementPolicy, std::string> page_statement_policy(std::string_view sql, nlohmann::json& params,
                                                                  Guarded<IssuedSnapshots>& snapshots) {
  if (!first_statement_attaches_qm(sql)) return StatementPolicy::page;
  const std::unexpected<std::string> refused{std::string(kOnlyIssuedSnapshot)};
  // Exactly one string parameter, the path, is allowed: any other shape is refused.
  if (!attaches_qm_from_parameter(sql) || params.size() != 1 || !params[0].is_string()) return refused;
  // The lock stays held until return, so `snapshot` points into the list while the URI is built.
  auto issued = snapshots.lock();
  const auto* snapshot = issued->find(params[0].get_ref<const std::string&>());
  if (snapshot == nullptr) return refused;
  params[0] = sqlite_file_uri(*snapshot, "mode=ro");
  return StatementPolicy::snapshot_attach;
}
