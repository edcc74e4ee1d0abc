// Test support: a fresh data file with the four accounts the transfer tests move money between
// (three in USD, one in EUR).

import { createAccount } from "./accounts";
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
