import { describe, expect, it } from "vitest";
import initSqlJs from "sql.js";
import { browserDriver } from "../platform/browserDriver";
import { ChangeLog, changeSetOf, mergeChanges, touchesAny, type ChangeSet } from "./changeSet";
import type { Db } from "./db";
import { setMeta } from "./meta";
import { openDb } from "./openDb";
import { installUndo } from "./undoLog";

async function openBooks(): Promise<Db> {
  const db = await openDb(browserDriver(new (await initSqlJs()).Database()));
  await db.exec(
    "INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking');" +
      "INSERT INTO payees (id, name) VALUES (1, 'Cafe');" +
      "INSERT INTO transactions (id, account_id, date, payee_id, memo, amount, status) VALUES " +
      "(1, 1, '2024-01-01', 1, 'it''s, WHERE rowid=9', -1250, 'c'), (2, 1, '2024-01-02', NULL, NULL, 300, '')",
  );
  await installUndo(db);
  return db;
}

async function logged(db: Db, change: (t: Db) => Promise<unknown>): Promise<string[]> {
  await db.tx(change, "Change");
  const rows = await db.query<{ sql: string }>(
    "SELECT sql FROM undolog WHERE seq > (SELECT MAX(seq) FROM undolog WHERE sql IS NULL) ORDER BY seq",
  );
  return rows.map((r) => r.sql);
}

const rowsOf = (change: ChangeSet, table: string) => (change === "all" ? undefined : change.get(table));

describe("what a change touched, from its undo log", () => {
  it("gives every touched row its values from before the change, odd texts and numbers included", async () => {
    const db = await openBooks();
    const before = await db.query("SELECT * FROM transactions ORDER BY id");
    const account = await db.get("SELECT * FROM accounts WHERE id = 1");
    const change = changeSetOf(
      await logged(db, async (t) => {
        await t.run("UPDATE transactions SET amount = -99, memo = 'x' WHERE id = 1");
        await t.run("UPDATE transactions SET amount = 1.5 WHERE id = 1");
        await t.run("DELETE FROM transactions WHERE id = 2");
        await t.run("INSERT INTO transactions (id, account_id, date, amount) VALUES (3, 1, '2024-01-03', 7)");
      }),
    );
    // An update's values leave out the rowid column, which the statement names.
    const { id: _id, ...updated } = before[0];
    expect(rowsOf(change, "transactions")).toEqual(
      new Map([
        [1, updated],
        [2, before[1]],
        [3, null],
      ]),
    );
    // The cached balance the triggers keep is logged too: from before the first of its updates.
    const { id: _account, ...accountBefore } = account!;
    expect(rowsOf(change, "accounts")).toEqual(new Map([[1, accountBefore]]));
  });

  it("takes a change of meta as a touch of its table, and a statement of another form as unknown", async () => {
    const db = await openBooks();
    const meta = changeSetOf(await logged(db, (t) => setMeta(t, "base_currency", "EUR")));
    expect(touchesAny(meta, ["meta"])).toBe(true);
    expect(touchesAny(meta, ["transactions", "accounts"])).toBe(false);
    expect(changeSetOf(["DELETE FROM balance_snapshots; DELETE FROM transactions WHERE import_batch = 'b'"])).toBe("all");
    expect(changeSetOf([null])).toEqual(new Map());
  });

  it("merges changes keeping each row's oldest values, and forgets what is too old", () => {
    const first: ChangeSet = new Map([["transactions", new Map([[1, { amount: 1 }]])]]);
    const second: ChangeSet = new Map([["transactions", new Map([[1, { amount: 2 }], [2, null]])]]);
    expect(mergeChanges(first, second)).toEqual(new Map([["transactions", new Map([[1, { amount: 1 }], [2, null]])]]));
    expect(mergeChanges(first, "all")).toBe("all");

    const log = new ChangeLog();
    log.record(first);
    log.record(second);
    expect(log.since(0)).toEqual(mergeChanges(first, second));
    expect(log.since(1)).toEqual(second);
    expect(log.since(2)).toEqual(new Map());
    expect(log.lastTouch(["transactions"])).toBe(2);
    expect(log.lastTouch(["payees"])).toBe(0);
    log.record("all");
    expect(log.lastTouch(["payees"])).toBe(3);
    for (let i = 0; i < 100; i++) log.record(new Map());
    expect(log.since(1)).toBe("all");
    expect(log.since(4)).toEqual(new Map());
  });
});
