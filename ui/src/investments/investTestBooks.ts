// Test support: a fresh data file on a driver with one investment account, and entries written to it
// by their position in a list, so that tables of cases can name lots and sales by position.

import { createAccount } from "../core/accounts";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";
import type { InvAction } from "./invTxns";
import { saveInvestmentTxn, setCostBasis } from "./investmentTxns";
import type { CostBasisMethod } from "./lots";
import { ensureSecurity } from "./securities";

/** One entry of a case: [date, action, qty, amount, picks as {position of the lot's entry: shares}]. */
export type CaseEntry = [date: string, action: InvAction, qty: number, amount: number, picks?: Record<number, number>];

export interface InvestBooks {
  db: Db;
  account: number;
  security: number;
}

export async function investBooks(open: () => Promise<DbDriver>, method: CostBasisMethod = "fifo", currency = "USD"): Promise<InvestBooks> {
  const db = await openDb(await open());
  const account = await createAccount(db, { name: "Brokerage", type: "investment", currency });
  if (method !== "fifo") await setCostBasis(db, account, method);
  const security = await ensureSecurity(db, { symbol: "VTI", name: "Total Market" });
  return { db, account, security };
}

/** Saves the entries in order; answers their ids by position. */
export async function writeEntries(books: InvestBooks, entries: readonly CaseEntry[]): Promise<number[]> {
  const ids: number[] = [];
  for (const [date, action, qty, amount, picks] of entries) {
    const lots = Object.entries(picks ?? {}).map(([at, shares]) => ({ lotId: ids[Number(at)], qty: shares }));
    ids.push(await saveInvestmentTxn(books.db, { accountId: books.account, date, action, securityId: books.security, qty, amount, lots }));
  }
  return ids;
}
