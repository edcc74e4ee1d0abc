// What deleting a transaction does beyond it, read before anything goes: the other side of each of
// its transfers goes too, unless it is one line of a split, which then keeps its other lines; and a
// cash side takes its investment entry along. The delete question tells the user which.

import type { Db } from "./db";

/** Another transaction that holds the other side of one or more of this one's transfers. */
export interface OtherSide {
  account: string;
  currency: string;
  date: string;
  payee: string | null;
  /** Its amount now. */
  amount: number;
  /** The sum of its transfer lines that go. */
  removed: number;
  /** Its amount once those lines are gone; null when nothing else is left and it goes whole. */
  left: number | null;
}

export interface DeletionEffects {
  sides: OtherSide[];
  /** The transaction is an investment entry's cash side: the entry goes too. */
  investmentEntry: boolean;
}

const otherSidesSql = [
  "SELECT a.name AS account, a.currency, o.date, py.name AS payee, o.amount, COUNT(*) AS legs, SUM(p.amount) AS removed,",
  "(SELECT COUNT(*) FROM all_splits x WHERE x.txn_id = o.id) AS lines,",
  "(SELECT COALESCE(SUM(x.amount), 0) FROM all_splits x WHERE x.txn_id = o.id) AS total",
  "FROM splits s JOIN splits p ON p.id = s.link_split_id JOIN transactions o ON o.id = p.txn_id",
  "JOIN accounts a ON a.id = o.account_id LEFT JOIN payees py ON py.id = o.payee_id",
  "WHERE s.txn_id = ? AND o.id <> ? GROUP BY o.id ORDER BY MIN(s.id)",
].join(" ");

type SideRow = Omit<OtherSide, "left"> & { legs: number; lines: number; total: number };

/** What `deleteTransaction` would do beyond the transaction; null when there is no such transaction. */
export async function deletionEffects(db: Db, txnId: number): Promise<DeletionEffects | null> {
  const txn = await db.get<{ entry: number }>(
    "SELECT EXISTS (SELECT 1 FROM inv_txns i WHERE i.id = t.inv_id) AS entry FROM transactions t WHERE t.id = ?",
    [txnId],
  );
  if (!txn) return null;
  const rows = await db.query<SideRow>(otherSidesSql, [txnId, txnId]);
  const sides = rows.map(({ legs, lines, total, ...side }) => ({ ...side, left: lines > legs ? total - side.removed : null }));
  return { sides, investmentEntry: txn.entry === 1 };
}
