// The register's rows: an account's transactions oldest first with running balances and their
// splits. A limited read takes only the newest rows and starts its balances from the cached
// account balance, so its cost follows the limit, not the account's history.

import type { Db } from "./db";
import type { TxnStatus } from "./txnInput";

export interface SplitRow {
  id: number;
  txn_id: number;
  category_id: number | null;
  transfer_account_id: number | null;
  link_split_id: number | null;
  memo: string | null;
  amount: number;
}

export interface RegisterRow {
  id: number;
  account_id: number;
  date: string;
  num: string | null;
  payee: string | null;
  memo: string | null;
  amount: number;
  status: TxnStatus;
  inv_id: number | null;
  tags: string | null;
  balance: number;
  splits: SplitRow[];
}

/** A register row as read, before its splits are attached. */
export type RawRegisterRow = Omit<RegisterRow, "splits"> & { inl: number; inl_cat: number | null };

/** The columns of a register row, over transactions `t` and payees `p`. */
export const registerColumns =
  "t.id, t.account_id, t.date, t.num, p.name AS payee, t.memo, t.amount, t.status, t.inv_id, t.inl, t.category_id AS inl_cat, " +
  "(SELECT GROUP_CONCAT(g.name, ', ') FROM txn_tags x JOIN tags g ON g.id = x.tag_id WHERE x.txn_id = t.id) AS tags";

const runningBalance = "SUM(t.amount) OVER (ORDER BY t.date, t.id ROWS UNBOUNDED PRECEDING)";

const limitedRowsSql = [
  "WITH last_n AS (SELECT t.id, t.account_id, t.date, t.num, t.payee_id, t.memo, t.amount, t.status, t.inv_id, t.inl, t.category_id",
  "FROM transactions t WHERE t.account_id = ? ORDER BY t.date DESC, t.id DESC LIMIT ?),",
  "prefix AS (SELECT (SELECT balance_cached FROM accounts WHERE id = ?) - COALESCE((SELECT SUM(amount) FROM last_n), 0) AS base)",
  `SELECT ${registerColumns}, (SELECT base FROM prefix) + ${runningBalance} AS balance`,
  "FROM last_n t LEFT JOIN payees p ON p.id = t.payee_id ORDER BY t.date, t.id",
].join(" ");

const allRowsSql = [
  `SELECT ${registerColumns}, ${runningBalance} AS balance`,
  "FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.account_id = ? ORDER BY t.date, t.id",
].join(" ");

// The splits of the same newest transactions, read alongside them in the same round to the host.
const limitedSplitsSql =
  "SELECT * FROM splits WHERE txn_id IN (SELECT id FROM transactions t WHERE t.account_id = ? ORDER BY t.date DESC, t.id DESC LIMIT ?) ORDER BY id";

export async function registerRows(db: Db, accountId: number, options: { limit?: number } = {}): Promise<RegisterRow[]> {
  if (options.limit === undefined) {
    const rows = await db.query<RawRegisterRow>(allRowsSql, [accountId]);
    return rows.length === 0 ? [] : attachSplits(db, rows, accountId);
  }
  const [rows, splits] = await Promise.all([
    db.query<RawRegisterRow>(limitedRowsSql, [accountId, options.limit, accountId]),
    db.query<SplitRow>(limitedSplitsSql, [accountId, options.limit]),
  ]);
  return withSplits(rows, splits);
}

/** Gives every row its splits (an inline transaction its one synthetic split), read in one query. */
export async function attachSplits(db: Db, rows: RawRegisterRow[], accountId: number | null): Promise<RegisterRow[]> {
  const stored = rows.filter((r) => !r.inl);
  let splits: SplitRow[] = [];
  if (stored.length > 0) {
    splits =
      accountId !== null
        ? await db.query<SplitRow>(
            "SELECT s.* FROM splits s JOIN transactions t ON t.id = s.txn_id WHERE t.account_id = ? ORDER BY s.id",
            [accountId],
          )
        : await db.query<SplitRow>(
            `SELECT * FROM splits WHERE txn_id IN (${stored.map(() => "?").join(",")}) ORDER BY id`,
            stored.map((r) => r.id),
          );
  }
  return withSplits(rows, splits);
}

/** The rows with their splits from `splits` (every split of each stored row, in id order). */
export function withSplits(rows: RawRegisterRow[], splits: readonly SplitRow[]): RegisterRow[] {
  const byTxn = new Map<number, SplitRow[]>();
  for (const split of splits) {
    const group = byTxn.get(split.txn_id);
    if (group) group.push(split);
    else byTxn.set(split.txn_id, [split]);
  }
  return rows.map(({ inl, inl_cat, ...row }) => ({
    ...row,
    splits: inl
      ? [{ id: -row.id, txn_id: row.id, category_id: inl_cat, transfer_account_id: null, link_split_id: null, memo: null, amount: row.amount }]
      : (byTxn.get(row.id) ?? []),
  }));
}
