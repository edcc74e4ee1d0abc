// The page's transaction on the connection is a change in progress: nothing may copy the file in
// the middle of it (VACUUM cannot run inside a transaction) or leave the connection (the change
// would be lost with it, and what the page writes next would land in another file). The window
// thread cannot wait for the page to finish it, so such requests are refused with a clear text.
#pragma once

#include <expected>
#include <string>

#include "base/connection.h"

inline constexpr const char* kChangeInProgress =
    "The data file has a change in progress; try again when it has been saved.";

// Fails with kChangeInProgress while the connection is inside a transaction. The caller holds
// the connection lock.
inline std::expected<void, std::string> no_change_in_progress(const Connection& conn) {
  if (sqlite3_get_autocommit(conn.get()) == 0) return std::unexpected(std::string(kChangeInProgress));
  return {};
}
