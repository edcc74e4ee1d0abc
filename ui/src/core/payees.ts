// Payees: found by the key of the trimmed name (the one spelt so, else the first stored of that key:
// ./nameIndex), created on first use; the payee's last splits, seen from the register being typed
// in, serve its autofill.

import type { Db } from "./db";
import { loadFx } from "./fx";
import { meantOf } from "./nameIndex";
import { nameKey, sameNameSql, storedName } from "./nameKey";
import type { SplitRow } from "./register";

/** The id of the payee the name stands for, or null when there is none yet. */
export async function findPayee(db: Db, name: string): Promise<number | null> {
  const named = await db.query<{ id: number; name: string }>(`SELECT id, name FROM payees WHERE ${sameNameSql("name")} ORDER BY id`, [nameKey(storedName(name))]);
  return meantOf(named, name, (p) => p.name)?.id ?? null;
}

export async function ensurePayee(db: Db, name: string): Promise<number> {
  return (await findPayee(db, name)) ?? db.insert("INSERT INTO payees (name) VALUES (?)", [storedName(name)]);
}

export async function listPayeeNames(db: Db): Promise<string[]> {
  return (await db.query<{ name: string }>("SELECT name FROM payees ORDER BY name")).map((r) => r.name);
}

/** A split of the payee's remembered transaction, with the amount of its other side when it is a linked transfer. */
type RememberedSplit = SplitRow & { other_amount: number | null };

/** A split that fills a new row: its amount null where it cannot be written in the row's currency. */
export type FilledSplit = Omit<SplitRow, "amount"> & { amount: number | null };

interface Remembered {
  id: number;
  account_id: number;
  date: string;
}

/** The payee's newest transaction in the account. */
const newestHere = (db: Db, payeeId: number, accountId: number) =>
  db.get<Remembered>("SELECT id, account_id, date FROM transactions WHERE account_id = ? AND payee_id = ? ORDER BY date DESC, id DESC LIMIT 1", [
    accountId,
    payeeId,
  ]);

/**
 * The payee's newest transaction in any account, as the payee's own entry: when that is the other
 * side of one transfer of a split transaction (a paycheque's saving, say), the split transaction.
 */
async function newestEntry(db: Db, payeeId: number): Promise<Remembered | undefined> {
  const newest = await db.get<Remembered>(
    [
      "SELECT t.id, t.account_id, t.date FROM accounts a",
      "JOIN transactions t ON t.id = (SELECT x.id FROM transactions x WHERE x.account_id = a.id AND x.payee_id = ?1 ORDER BY x.date DESC, x.id DESC LIMIT 1)",
      "ORDER BY t.date DESC, t.id DESC LIMIT 1",
    ].join(" "),
    [payeeId],
  );
  if (!newest) return undefined;
  const entered = await db.get<Remembered>(
    [
      "SELECT t.id, t.account_id, t.date FROM splits s JOIN splits o ON o.id = s.link_split_id JOIN transactions t ON t.id = o.txn_id",
      "WHERE s.txn_id = ?1 AND (SELECT COUNT(*) FROM all_splits WHERE txn_id = ?1) = 1 AND (SELECT COUNT(*) FROM all_splits WHERE txn_id = t.id) > 1",
    ].join(" "),
    [newest.id],
  );
  return entered ?? newest;
}

/**
 * The splits that fill a register's new row for a payee, as that account's own side: those of the
 * payee's newest transaction in the account, else those of its own newest entry in any account,
 * seen from here. There a transfer into this account becomes one back to where it came from, with
 * this side's amount, and other amounts are converted into this account's currency at the rate of
 * the entry's date (null when a currency has no rate). No split is ever a transfer to the account
 * itself (an opening balance's form): such a split keeps its amount without a category. Null when
 * the payee has no transaction.
 */
export async function memorizedSplits(db: Db, payee: string, accountId: number): Promise<FilledSplit[] | null> {
  const found = await findPayee(db, payee);
  if (found === null) return null;
  const entry = (await newestHere(db, found, accountId)) ?? (await newestEntry(db, found));
  if (!entry) return null;
  const from = entry.account_id;
  const [splits, currencies] = await Promise.all([
    db.query<RememberedSplit>(
      "SELECT s.*, o.amount AS other_amount FROM all_splits s LEFT JOIN splits o ON o.id = s.link_split_id WHERE s.txn_id = ? ORDER BY s.id",
      [entry.id],
    ),
    db.query<{ id: number; currency: string }>("SELECT id, currency FROM accounts WHERE id IN (?, ?)", [from, accountId]),
  ]);
  const currency = (id: number) => currencies.find((a) => a.id === id)?.currency ?? null;
  const fx = currency(from) === currency(accountId) ? null : await loadFx(db);
  const here = (amount: number): number | null => {
    if (!fx) return amount;
    const converted = fx.convert(amount, currency(from), currency(accountId), entry.date);
    return fx.missing.size > 0 ? null : converted;
  };
  return splits.map(({ other_amount, ...split }) => {
    if (split.transfer_account_id === accountId && from !== accountId) {
      return { ...split, transfer_account_id: from, link_split_id: null, amount: other_amount ?? here(-split.amount) };
    }
    const amount = here(split.amount);
    return split.transfer_account_id === from ? { ...split, transfer_account_id: null, link_split_id: null, amount } : { ...split, amount };
  });
}
