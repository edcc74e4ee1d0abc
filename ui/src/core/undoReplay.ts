// Replays logged statements. Consecutive plain statements travel as one batch (one host command
// however large the group); `meta` statements go through the meta writers, the host's only road to
// `meta`; scripts (an import's undo statement) run as scripts.

import type { Db } from "./db";
import type { Stmt } from "./dbDriver";
import { deleteMeta, setMeta } from "./meta";
import { recomputeCachedBalancesSql } from "./schema";
import { metaStatement } from "./undoTriggers";

/** Runs the statements in the order given, then sets every account's cached balance afresh. */
export async function replayStatements(db: Db, rows: readonly { sql: string | null }[]): Promise<void> {
  let plain: Stmt[] = [];
  const flush = async () => {
    await db.batch(plain);
    plain = [];
  };
  for (const { sql } of rows) {
    if (!sql) continue;
    const meta = metaStatement(sql);
    if (meta) {
      await flush();
      await (meta.value === null ? deleteMeta(db, meta.key) : setMeta(db, meta.key, meta.value));
    } else if (sql.includes(";")) {
      await flush();
      await db.exec(sql);
    } else {
      plain.push({ sql, params: [] });
    }
  }
  await flush();
  await db.exec(recomputeCachedBalancesSql);
}
