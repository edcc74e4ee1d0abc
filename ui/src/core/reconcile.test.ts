import { describe, expect, it } from "vitest";
import { createAccount } from "./accounts";
import { openDb } from "./openDb";
import {
  addBalanceAdjustment,
  balanceDifference,
  clearedBalance,
  countTransactions,
  finishReconcile,
  lastReconcile,
  reconciledBalance,
} from "./reconcile";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction, setTxnStatus } from "./transactions";
import { installUndo } from "./undoLog";
import { undoLast } from "./undo";

describe.each(driverFactories)("reconciliation on the $name road", ({ open }) => {
  it("finishes a statement as one undoable change and recalls it", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    const ids: number[] = [];
    for (const [date, amount] of [["2024-01-05", 10000], ["2024-01-20", -2500], ["2024-02-03", -700]] as const) {
      ids.push(await saveTransaction(db, { accountId: account, date, splits: [{ amount }] }));
    }
    expect(await lastReconcile(db, account)).toBeNull();
    await setTxnStatus(db, [ids[0], ids[2]], "c");
    expect([await reconciledBalance(db, account), await clearedBalance(db, account), await countTransactions(db, account)]).toEqual([0, 9300, 3]);
    await db.tx((t) => finishReconcile(t, account, ids.slice(0, 2), "2024-01-31", 7500), "Reconcile");
    expect(await reconciledBalance(db, account)).toBe(7500);
    expect(await clearedBalance(db, account)).toBe(6800);
    expect(await db.get("SELECT value FROM meta WHERE key = ?", [`reconcile:${account}`])).toEqual({
      value: '{"date":"2024-01-31","balance":7500}',
    });
    expect(await lastReconcile(db, account)).toEqual({ date: "2024-01-31", balance: 7500 });
    expect(await undoLast(db)).toBe("Reconcile");
    expect(await lastReconcile(db, account)).toBeNull();
    expect(await reconciledBalance(db, account)).toBe(0);
  });

  it("makes up a bank difference with an adjustment", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    await saveTransaction(db, { accountId: account, date: "2024-01-05", splits: [{ amount: 10000 }] });
    await saveTransaction(db, { accountId: account, date: "2024-02-05", splits: [{ amount: -3000 }] });
    expect(await balanceDifference(db, account, { amount: 10000, date: "2024-01-31" })).toBe(0);
    const difference = await balanceDifference(db, account, { amount: 5750, date: "2024-02-10" });
    expect(difference).toBe(-1250);
    const id = await addBalanceAdjustment(db, account, difference, "2024-02-10");
    expect(
      await db.get("SELECT p.name AS payee, t.memo, t.amount, t.status FROM transactions t JOIN payees p ON p.id = t.payee_id WHERE t.id = ?", [id]),
    ).toEqual({ payee: "Balance adjustment", memo: "Added to match the bank balance", amount: -1250, status: "" });
    expect(await balanceDifference(db, account, { amount: 5750, date: "2024-02-10" })).toBe(0);
  });
});
