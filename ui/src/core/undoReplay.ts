// Replays logged statements. Consecutive plain statements travel as one batch; `meta` statements
// go through the meta writers, the host's only road to `meta`; scripts (an import's undo statement)
// run as scripts.
//
// A group is read and sent in parts of bounded size, one behind the other inside the step's one
// transaction, so that a change of every row of the file is undone like any other: no call to the
// host, and nothing the page holds, grows with the group.
//
// Replaying also replays the cached balances logged with the rows, which the triggers then move
// again: afterwards each account's cached balance is set right. When the group fits in one part and
// its statements name every row they touch, that is the balance before the replay moved by the
// amounts of the transactions replayed, for the accounts those transactions and the statements
// name; otherwise every account's balance is summed afresh from its transactions.

import { changeSetOf } from "./changeSet";
import type { Db } from "./db";
import type { Stmt } from "./dbDriver";
import { deleteMeta, setMeta } from "./meta";
import { recomputeCachedBalancesSql } from "./schema";
import { metaStatement } from "./undoTriggers";

export interface LoggedRow {
  seq: number;
  sql: string | null;
}

/** A group of a history log: the seq of its marker and the number of statements after it. */
export interface LoggedGroup {
  log: "undolog" | "redolog";
  marker: number;
  size: number;
}

// A part holds at most this many statements, of at most this many characters together (one longer
// statement travels alone). Written as JSON, a character takes at most six bytes: a part's call
// stays far below the host's limit of one call whatever the rows hold.
const partRows = 10_000;
const partChars = 1 << 20;

/** The next part of a log's group, newest first, among the rows that `range` (a condition on seq) selects. */
export function readPart(db: Db, log: LoggedGroup["log"], range: string, params: readonly number[] = []): Promise<LoggedRow[]> {
  return db.query<LoggedRow>(
    `SELECT seq, sql FROM (SELECT seq, sql, SUM(length(sql)) OVER (ORDER BY seq DESC) - length(sql) AS ahead FROM (SELECT seq, sql FROM ${log} WHERE ${range} ORDER BY seq DESC LIMIT ${partRows})) WHERE ahead < ${partChars} ORDER BY seq DESC`,
    params,
  );
}

/**
 * Replays a group newest first, given its first part (readPart of everything after its marker),
 * then sets the cached balances right. A failure leaves the rest unsent; the caller's transaction
 * takes back what ran.
 */
export async function replayGroup(db: Db, group: LoggedGroup, first: readonly LoggedRow[]): Promise<void> {
  if (first.length >= group.size) return replayStatements(db, first);
  let part = first;
  while (part.length > 0) {
    // The next part is read while this one runs: the replay logs only above the group's rows.
    const oldest = part[part.length - 1].seq;
    [part] = await Promise.all([readPart(db, group.log, "seq > ? AND seq < ?", [group.marker, oldest]), runStatements(db, part)]);
  }
  await db.exec(recomputeCachedBalancesSql);
}

interface Amount {
  id: number;
  account_id: number;
  amount: number;
}

const amountsSql = "SELECT id, account_id, amount FROM transactions WHERE id IN (SELECT value FROM json_each(?))";

/** Runs the statements in the order given, then sets the cached balances right. */
async function replayStatements(db: Db, rows: readonly { sql: string | null }[]): Promise<void> {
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
