// Payees: found by trimmed name ignoring case, created on first use; the payee's last splits
// serve the register's autofill.

import type { Db } from "./db";
import type { SplitRow } from "./register";

/** The id of the payee the name stands for, or null when there is none yet. */
export async function findPayee(db: Db, name: string): Promise<number | null> {
  return (await db.get<{ id: number }>("SELECT id FROM payees WHERE name = ?", [name.trim()]))?.id ?? null;
}

export async function ensurePayee(db: Db, name: string): Promise<number> {
  return (await findPayee(db, name)) ?? db.insert("INSERT INTO payees (name) VALUES (?)", [name.trim()]);
}

export async function listPayeeNames(db: Db): Promise<string[]> {
  return (await db.query<{ name: string }>("SELECT name FROM payees ORDER BY name")).map((r) => r.name);
}

/** The splits of the payee's newest transaction in any account, or null when there is none. */
export async function memorizedSplits(db: Db, payee: string): Promise<SplitRow[] | null> {
  const found = await findPayee(db, payee);
  if (found === null) return null;
  const newest = await db.get<{ id: number }>(
    [
      "SELECT t.id FROM accounts a",
      "JOIN transactions t ON t.id = (SELECT x.id FROM transactions x WHERE x.account_id = a.id AND x.payee_id = ?1 ORDER BY x.date DESC, x.id DESC LIMIT 1)",
      "ORDER BY t.date DESC, t.id DESC LIMIT 1",
    ].join(" "),
    [found],
  );
  if (!newest) return null;
  return db.query<SplitRow>("SELECT * FROM all_splits WHERE txn_id = ? ORDER BY id", [newest.id]);
}
