/*
 * Checks that the memo of a passed quick check, read from the host's locked database connection,
 * survives plain reads but is cleared by a schema change or a row write.
 */
#include "data_files/quick_check.h"

#include <gtest/gtest.h>

#include "sql_host.h"

namespace {

bool still_ok(SqlHost& host) { return quick_check_still_ok(*host.states.db.conn.lock()); }

}  // namespace

TEST(QuickCheckMemo, TheOpensCheckHoldsUntilARowOrTheSchemaChanges) {
  SqlHost host;
  EXPECT_TRUE(still_ok(host));
  EXPECT_EQ(host.query(kQuickCheck).value(), R"([{"quick_check":"ok"}])");
  host.migrate("CREATE TABLE t (x)", 1).value();
  EXPECT_FALSE(still_ok(host));
  EXPECT_EQ(host.query(kQuickCheck).value(), R"([{"quick_check":"ok"}])");

  // A read-only query must leave the freshly set memo in place; only the insert below clears it.
  mark_quick_check_ok(*host.states.db.conn.lock());
  host.query("SELECT 1").value();
  EXPECT_TRUE(still_ok(host));
  host.run("INSERT INTO t VALUES (1)").value();
  EXPECT_FALSE(still_ok(host));
}
