// Test support for the planning model: a fresh data file on one driver road with a few accounts.

import { createAccount, type AccountType } from "../core/accounts";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";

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
