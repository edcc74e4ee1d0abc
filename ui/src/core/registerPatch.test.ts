import { describe, expect, it } from "vitest";
import { createAccount } from "./accounts";
import type { ChangeSet } from "./changeSet";
import type { Db } from "./db";
import { openDb } from "./openDb";
import { clearedBalance, countTransactions } from "./reconcile";
import { registerRows, type RegisterRow } from "./register";
import { patchRegister, type RegisterFigures } from "./registerPatch";
import { deleteTransaction, saveTransaction, setTxnStatus } from "./transactions";
import { setTxnTags } from "./tags";
import { driverFactories } from "../platform/testSupport";
import { redoLast, undoLast } from "./undo";
import { installUndo } from "./undoLog";

const limit = 12;
const day = (n: number) => new Date(Date.UTC(2024, 0, n)).toISOString().slice(0, 10);

interface Shown {
  rows: RegisterRow[];
  figures: RegisterFigures;
}

async function fresh(db: Db, account: number): Promise<Shown> {
  return {
    rows: await registerRows(db, account, { limit }),
    figures: { cleared: await clearedBalance(db, account), count: await countTransactions(db, account) },
  };
}

describe.each(driverFactories)("the register patched after a change on the $name road", ({ open }) => {
  it("equals a fresh read after edits, moves in and out of the newest rows, transfers, tags, undo and redo", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const ids: number[] = [];
    for (let i = 1; i <= 20; i++) {
      ids.push(await saveTransaction(db, { accountId: checking, date: day(i), payee: `Payee ${i % 3}`, status: i % 4 ? "c" : "", splits: [{ amount: -100 * i }] }));
    }
    await installUndo(db);
    const edit = (id: number, date: string, amount: number, extra: object = {}) => (t: Db) =>
      saveTransaction(t, { id, accountId: checking, date, payee: "Payee 1", splits: [{ amount }], ...extra });

    const steps: [string, () => Promise<ChangeSet>][] = [
      ["amount of a shown row", () => logged(db, edit(ids[15], day(16), -5))],
      ["status of a shown row", () => logged(db, (t) => setTxnStatus(t, [ids[14]], ""))],
      ["a row older than those shown", () => logged(db, edit(ids[1], day(2), -7))],
      ["a shown row moved far back", () => logged(db, edit(ids[12], day(1), -9))],
      ["a row moved to the newest", () => logged(db, edit(ids[0], day(40), -11))],
      ["a new newest row with a new payee", () => logged(db, (t) => saveTransaction(t, { accountId: checking, date: day(41), payee: "Grocer", splits: [{ amount: 30 }] }))],
      ["a new row before those shown", () => logged(db, (t) => saveTransaction(t, { accountId: checking, date: day(3), splits: [{ amount: 4 }] }))],
      ["a shown row deleted", () => logged(db, (t) => deleteTransaction(t, ids[18]))],
      ["a transfer out", () => logged(db, (t) => saveTransaction(t, { accountId: checking, date: day(42), splits: [{ transferAccountId: savings, amount: -500 }] }))],
      ["a transfer's other side edited", () => logged(db, async (t) => {
        const other = await t.get<{ id: number }>("SELECT id FROM transactions WHERE account_id = ?", [savings]);
        await saveTransaction(t, { id: other!.id, accountId: savings, date: day(43), splits: [{ transferAccountId: checking, amount: 800 }] });
      })],
      ["a row moved to the other account", () => logged(db, edit(ids[17], day(18), -3, { accountId: savings }))],
      ["tags only", () => logged(db, (t) => setTxnTags(t, ids[16], ["trip", "work"]))],
      ["a split of two", () => logged(db, (t) => saveTransaction(t, { id: ids[13], accountId: checking, date: day(14), splits: [{ amount: -1 }, { amount: -2, memo: "b" }] }))],
      ["undo", () => stepped(db, undoLast)],
      ["undo again", () => stepped(db, undoLast)],
      ["redo", () => stepped(db, redoLast)],
    ];

    let shown = await fresh(db, checking);
    for (const [what, step] of steps) {
      const change = await step();
      const patched = await patchRegister(db, checking, shown.rows, shown.figures, change, limit);
      const expected = await fresh(db, checking);
      expect(patched, what).toEqual(expected);
      shown = { rows: patched!.rows, figures: patched!.figures! };
    }
  });

  it("gives up on a change it cannot follow", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    await installUndo(db);
    const shown = await fresh(db, account);
    expect(await patchRegister(db, account, shown.rows, shown.figures, "all", limit)).toBeNull();
    const payee = await logged(db, (t) => saveTransaction(t, { accountId: account, date: day(1), payee: "Cafe", splits: [{ amount: 1 }] }));
    const renamed = await logged(db, (t) => t.run("UPDATE payees SET name = 'Bistro'"));
    expect(await patchRegister(db, account, shown.rows, shown.figures, payee, limit)).not.toBeNull();
    expect(await patchRegister(db, account, shown.rows, shown.figures, renamed, limit)).toBeNull();
  });
});

/** What a labelled change recorded in the file's change log. */
async function logged(db: Db, fn: (t: Db) => Promise<unknown>): Promise<ChangeSet> {
  const before = db.changes.version;
  await db.tx(fn, "Change");
  return db.changes.since(before);
}

/** What a step through the history recorded. */
async function stepped(db: Db, step: (db: Db) => Promise<unknown>): Promise<ChangeSet> {
  const before = db.changes.version;
  await step(db);
  return db.changes.since(before);
}
