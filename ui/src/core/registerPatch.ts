// The register's newest rows brought up to date after a change without reading them all again: the
// transactions the change touched are read again and merged into the rows, the running balances
// are worked out anew from the account's cached balance, and the cleared balance and the count move
// by what the touched transactions took away and added. The answer equals a fresh registerRows with
// the same limit and fresh figures.

import { touchesAny, type ChangeSet } from "./changeSet";
import type { Db } from "./db";
import type { Row } from "./dbDriver";
import { attachSplits, registerColumns, withSplits, type RawRegisterRow, type RegisterRow, type SplitRow } from "./register";

export interface RegisterFigures {
  /** The sum of the account's transactions that are not uncleared. */
  cleared: number;
  /** The number of the account's transactions. */
  count: number;
}

export interface PatchedRegister {
  rows: RegisterRow[];
  /** Given only when the figures before the change were. */
  figures?: RegisterFigures;
}

// The transactions a change touched that are still there, in any account: those it names, and the
// owners of the split and tag rows it wrote anew (?1 transaction ids, ?2 split rowids, ?3 tag-link
// rowids, each a JSON array).
const touchedWhere =
  "t.id IN (SELECT value FROM json_each(?1)) OR t.id IN (SELECT txn_id FROM splits WHERE rowid IN (SELECT value FROM json_each(?2))) " +
  "OR t.id IN (SELECT txn_id FROM txn_tags WHERE rowid IN (SELECT value FROM json_each(?3)))";
const touchedRowsSql = `SELECT ${registerColumns}, 0 AS balance FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE ${touchedWhere}`;
const touchedSplitsSql = `SELECT * FROM splits WHERE txn_id IN (SELECT t.id FROM transactions t WHERE ${touchedWhere}) ORDER BY id`;

const olderRowsSql = [
  `SELECT ${registerColumns}, 0 AS balance FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id`,
  "WHERE t.account_id = ? AND (t.date < ? OR (t.date = ? AND t.id < ?)) ORDER BY t.date DESC, t.id DESC LIMIT ?",
].join(" ");

const earlier = (a: { date: string; id: number }, b: { date: string; id: number }) =>
  a.date < b.date || (a.date === b.date && a.id < b.id);

/** The parameters of the touched-transaction reads, and the ids known from the values before the change. */
function touchedParams(change: Map<string, Map<number, Row | null>>): { known: Set<number>; params: string[] } {
  const known = new Set(change.get("transactions")?.keys() ?? []);
  const written: Record<string, number[]> = { splits: [], txn_tags: [] };
  for (const table of ["splits", "txn_tags"]) {
    for (const [rowid, row] of change.get(table) ?? []) {
      if (row) known.add(row.txn_id as number);
      else written[table].push(rowid);
    }
  }
  return { known, params: [JSON.stringify([...known]), JSON.stringify(written.splits), JSON.stringify(written.txn_tags)] };
}

/** A change that renamed payees or tags alters rows it did not touch. (A removal touches them: the links go too.) */
async function renamesNames(db: Db, change: Map<string, Map<number, Row | null>>): Promise<boolean> {
  for (const table of ["payees", "tags"]) {
    const named = [...(change.get(table) ?? [])].filter(([, row]) => row !== null);
    if (named.length === 0) continue;
    const now = await db.query<{ id: number; name: string }>(`SELECT id, name FROM ${table} WHERE id IN (SELECT value FROM json_each(?))`, [
      JSON.stringify(named.map(([id]) => id)),
    ]);
    const names = new Map(now.map((r) => [r.id, r.name]));
    if (named.some(([id, row]) => names.has(id) && names.get(id) !== row?.name)) return true;
  }
  return false;
}

function figuresShare(row: Row | RawRegisterRow | null | undefined, accountId: number): RegisterFigures {
  if (!row || row.account_id !== accountId) return { cleared: 0, count: 0 };
  return { cleared: row.status !== "" ? (row.amount as number) : 0, count: 1 };
}

/** The figures after the touched transactions left their values before and took those they have now. */
function movedFigures(
  figures: RegisterFigures,
  touched: Map<number, Row | null> | undefined,
  now: Map<number, RawRegisterRow>,
  accountId: number,
): RegisterFigures {
  const moved = { ...figures };
  for (const [id, old] of touched ?? []) {
    const gone = figuresShare(old, accountId);
    const come = figuresShare(now.get(id), accountId);
    moved.cleared += come.cleared - gone.cleared;
    moved.count += come.count - gone.count;
  }
  return moved;
}

/**
 * The rows and figures after the change, from those before it (`rows` as registerRows gave them
 * with `limit`); null when the change is not known well enough to patch (the caller reads afresh).
 */
export async function patchRegister(
  db: Db,
  accountId: number,
  rows: readonly RegisterRow[],
  figures: RegisterFigures | undefined,
  change: ChangeSet,
  limit: number,
): Promise<PatchedRegister | null> {
  if (change === "all" || (await renamesNames(db, change))) return null;
  if (!touchesAny(change, ["transactions", "splits", "txn_tags", "accounts"])) return { rows: [...rows], figures };
  const { known, params } = touchedParams(change);
  // One round to the host: the three reads travel together.
  const [now, splits, account] = await Promise.all([
    db.query<RawRegisterRow>(touchedRowsSql, params),
    db.query<SplitRow>(touchedSplitsSql, params),
    db.get<{ balance: number }>("SELECT balance_cached AS balance FROM accounts WHERE id = ?", [accountId]),
  ]);
  const nowById = new Map(now.map((r) => [r.id, r]));
  const ids = new Set([...known, ...nowById.keys()]);

  const moved = figures && movedFigures(figures, change.get("transactions"), nowById, accountId);

  // The rows kept the newest `limit` when the account had more: only what is at least as new as
  // the oldest of them belongs among them now, and rows that left are made up from older ones.
  const full = rows.length >= limit;
  const oldest = rows[0];
  const belongs = (r: RawRegisterRow) => r.account_id === accountId && (!full || !oldest || !earlier(r, oldest));
  const merged: RegisterRow[] = [...rows.filter((r) => !ids.has(r.id)), ...withSplits(now.filter(belongs), splits)];
  merged.sort((a, b) => (earlier(a, b) ? -1 : earlier(b, a) ? 1 : 0));
  merged.splice(0, Math.max(0, merged.length - limit));
  if (full && oldest && merged.length < limit) {
    const older = await db.query<RawRegisterRow>(olderRowsSql, [accountId, oldest.date, oldest.date, oldest.id, limit - merged.length]);
    merged.unshift(...(await attachSplits(db, older.reverse(), null)));
  }

  let balance = account?.balance ?? 0;
  for (let i = merged.length - 1; i >= 0; i--) {
    if (merged[i].balance !== balance) merged[i] = { ...merged[i], balance };
    balance -= merged[i].amount;
  }
  return { rows: merged, figures: moved };
}
