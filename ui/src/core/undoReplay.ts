// Replays logged statements. Consecutive plain statements travel as one batch (one host command
// however large the group); `meta` statements go through the meta writers, the host's only road to
// `meta`; scripts (an import's undo statement) run as scripts.
//
// Replaying also replays the cached balances logged with the rows, which the triggers then move
// again: afterwards each account's cached balance is set right. When the statements name every row
// they touch, that is the balance before the replay moved by the amounts of the transactions
// replayed, for the accounts those transactions and the statements name; otherwise every account's
// balance is summed afresh from its transactions.

import { changeSetOf } from "./changeSet";
import type { Db } from "./db";
import type { Stmt } from "./dbDriver";
import { deleteMeta, setMeta } from "./meta";
import { recomputeCachedBalancesSql } from "./schema";
import { metaStatement } from "./undoTriggers";

interface Amount {
  id: number;
  account_id: number;
  amount: number;
}

const amountsSql = "SELECT id, account_id, amount FROM transactions WHERE id IN (SELECT value FROM json_each(?))";

/** Runs the statements in the order given, then sets the cached balances right. */
export async function replayStatements(db: Db, rows: readonly { sql: string | null }[]): Promise<void> {
  const change = changeSetOf(rows.map((r) => r.sql));
  if (change === "all") {
    await runStatements(db, rows);
    await db.exec(recomputeCachedBalancesSql);
    return;
  }
  const ids = JSON.stringify([...(change.get("transactions")?.keys() ?? [])]);
  // The reads go ahead of the statements in the same round; the host runs them in order.
  const [balances, before] = await Promise.all([
    db.query<{ id: number; balance: number }>("SELECT id, balance_cached AS balance FROM accounts"),
    db.query<Amount>(amountsSql, [ids]),
    runStatements(db, rows),
  ]);
  const after = await db.query<Amount>(amountsSql, [ids]);

  const moved = new Map<number, number>([...(change.get("accounts")?.keys() ?? [])].map((id) => [id, 0]));
  for (const { account_id, amount } of before) moved.set(account_id, (moved.get(account_id) ?? 0) - amount);
  for (const { account_id, amount } of after) moved.set(account_id, (moved.get(account_id) ?? 0) + amount);
  const was = new Map(balances.map((b) => [b.id, b.balance]));
  await db.batch(
    [...moved].map(([account, amount]) =>
      was.has(account)
        ? { sql: "UPDATE accounts SET balance_cached = ? WHERE id = ?", params: [(was.get(account) as number) + amount, account] }
        : { sql: `${recomputeCachedBalancesSql} WHERE id = ?`, params: [account] },
    ),
  );
}

async function runStatements(db: Db, rows: readonly { sql: string | null }[]): Promise<void> {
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
}
