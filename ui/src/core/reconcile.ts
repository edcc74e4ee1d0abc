// Reconciliation: the balances a statement is agreed against, finishing (ticked transactions become
// reconciled and the statement is recorded) and the balance check of a bank download.

import type { Db } from "./db";
import { getMeta, setMeta } from "./meta";
import { saveTransaction, setTxnStatus } from "./transactions";

export interface LastReconcile {
  date: string;
  balance: number;
}

const reconcileKey = (accountId: number) => `reconcile:${accountId}`;

async function balance(db: Db, sql: string, accountId: number): Promise<number> {
  return (await db.get<{ b: number }>(sql, [accountId]))?.b ?? 0;
}

export function reconciledBalance(db: Db, accountId: number): Promise<number> {
  return balance(db, "SELECT COALESCE(SUM(amount), 0) AS b FROM transactions WHERE account_id = ? AND status = 'R'", accountId);
}

export function clearedBalance(db: Db, accountId: number): Promise<number> {
  return balance(db, "SELECT COALESCE(SUM(amount), 0) AS b FROM transactions WHERE account_id = ? AND status != ''", accountId);
}

export async function countTransactions(db: Db, accountId: number): Promise<number> {
  return (await db.get<{ c: number }>("SELECT COUNT(*) AS c FROM transactions WHERE account_id = ?", [accountId]))?.c ?? 0;
}

/** Marks the ticked transactions reconciled and records the statement, as one change. */
export function finishReconcile(db: Db, accountId: number, txnIds: readonly number[], date: string, balance: number): Promise<void> {
  return db.tx(async (t) => {
    await setTxnStatus(t, txnIds, "R");
    await setMeta(t, reconcileKey(accountId), JSON.stringify({ date, balance }));
  });
}

export async function lastReconcile(db: Db, accountId: number): Promise<LastReconcile | null> {
  const value = await getMeta(db, reconcileKey(accountId));
  return value === null ? null : (JSON.parse(value) as LastReconcile);
}

/** The bank's balance minus the books' balance on that date (every status counts). */
export async function balanceDifference(db: Db, accountId: number, bank: { amount: number; date: string }): Promise<number> {
  const books = await db.get<{ s: number }>(
    "SELECT COALESCE(SUM(amount), 0) AS s FROM transactions WHERE account_id = ? AND date <= ?",
    [accountId, bank.date],
  );
  return bank.amount - (books?.s ?? 0);
}

export function addBalanceAdjustment(db: Db, accountId: number, amount: number, date: string): Promise<number> {
  return saveTransaction(db, {
    accountId,
    date,
    payee: "Balance adjustment",
    memo: "Added to match the bank balance",
    splits: [{ amount }],
  });
}
