// Test support for the planning model: a fresh data file on one driver road with a few accounts,
// or with a small category tree to spend in.

import { createAccount, type AccountType } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";
import { saveTransaction } from "../core/transactions";

export async function openBooks(open: () => Promise<DbDriver>): Promise<Db> {
  return openDb(await open());
}

/** An account with an opening balance dated `date` (none for 0). */
export function addAccount(db: Db, name: string, type: AccountType, opening = 0, date = "2026-01-01", currency = "USD"): Promise<number> {
  return createAccount(db, { name, type, currency, openingBalance: opening, openingDate: date });
}

export async function balanceOf(db: Db, accountId: number): Promise<number> {
  return ((await db.get<{ b: number }>("SELECT balance_cached AS b FROM accounts WHERE id = ?", [accountId])) as { b: number }).b;
}

/** Checking and savings accounts in USD, and Food, Gear, Travel (each with subcategories) and Salary. */
export async function categoryBooks(open: () => Promise<DbDriver>) {
  const db = await openBooks(open);
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const savings = await createAccount(db, { name: "Savings", type: "savings" });
  const cat = (path: string) => ensureCategoryPath(db, path);
  const ids = {
    food: await cat("Food"),
    groceries: await cat("Food:Groceries"),
    dining: await cat("Food:Dining"),
    gear: await cat("Gear"),
    travel: await cat("Travel"),
    flights: await cat("Travel:Flights"),
    hotels: await cat("Travel:Hotels"),
    salary: await cat("Salary"),
  };
  const pay = (accountId: number, date: string, amount: number, categoryId?: number) =>
    saveTransaction(db, { accountId, date, splits: [{ amount, categoryId }] });
  return { db, checking, savings, ids, pay };
}
