// Test support: a fresh data file with the four accounts the transfer tests move money between
// (three in USD, one in EUR).

import { createAccount } from "./accounts";
import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { openDb } from "./openDb";

export async function fourAccountBooks(open: () => Promise<DbDriver>) {
  const db = await openDb(await open());
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const savings = await createAccount(db, { name: "Savings", type: "savings" });
  const visa = await createAccount(db, { name: "Visa", type: "credit" });
  const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
  return { db, checking, savings, visa, euro };
}

/** The transaction that holds the other side of the first transfer of `txnId`. */
export async function otherSideOf(db: Db, txnId: number): Promise<number> {
  const side = await db.get<{ txn_id: number }>(
    "SELECT p.txn_id FROM splits s JOIN splits p ON p.id = s.link_split_id WHERE s.txn_id = ? ORDER BY s.id LIMIT 1",
    [txnId],
  );
  return side!.txn_id;
}
