// The one ATTACH the page may run: "ATTACH [DATABASE] ? AS qm" whose parameter is the path of a
// Quicken snapshot this host issued and has not discarded. SQLite then gets the snapshot as a
// read-only URI, so the attachment can neither write nor create a file. Every other ATTACH is
// refused here, or by the authorizer for a text that never came this way (a db_exec script).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/guarded.h"
#include "base/statement_policy.h"
#include "data_files/issued_snapshots.h"

// The policy a guarded page statement runs under: snapshot_attach for the ATTACH of an issued
// snapshot, whose path in `params` is replaced by the read-only URI; page for any statement that
// attaches nothing. An ATTACH of anything else: "SQL rejected: only a snapshot made by qm_snapshot
// may be attached".
std::expected<StatementPolicy, std::string> page_statement_policy(std::string_view sql, nlohmann::json& params,
                                                                  Guarded<IssuedSnapshots>& snapshots);
