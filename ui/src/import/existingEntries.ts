// What a target account already holds, indexed for the duplicate preview: its bank transactions by
// amount, bank id and fingerprint (all of them, or in large mode only those the file's fingerprints
// and bank ids can meet, and those booked on the days of its entries with bank ids the books lack),
// and its investment entries. What is read of every target is read for all targets together, in a
// few queries however many accounts a file or download has.

import type { Db } from "../core/db";
import type { BookedEntry, Figures } from "./bankChanges";
import type { SqlParam } from "../core/dbDriver";
import { pushTo } from "./listMap";
import type { ParsedTxn } from "./parsedImport";
import { sameLettersBeyondKey } from "./payeeLetters";

export interface ExistingTxn extends BookedEntry {
  fitid: string | null;
  import_fp: string | null;
  payee: string | null;
}

export interface ExistingTxns {
  byAmount: Map<number, ExistingTxn[]>;
  byFitid: Map<string, ExistingTxn>;
  byFp: Map<string, ExistingTxn>;
}

export interface ExistingInv {
  date: string;
  action: string;
  qty: number;
  amount: number;
  fitid: string | null;
  import_fp: string | null;
  name: string;
  symbol: string | null;
}

/**
 * Entries or existing transactions from which an account's preview reads only what its entries can
 * meet, and compares by date, amount and payee only entries whose bank ids the books lack.
 */
export const largeImport = 20_000;

/** Values per look-up. */
const block = 500;

export const emptyExisting = (): ExistingTxns => ({ byAmount: new Map(), byFitid: new Map(), byFp: new Map() });

const bankTxnColumns = "t.id, t.date, t.amount, t.fitid, t.import_fp, p.name AS payee, t.bank_date, t.bank_amount";
const bankTxnsFrom = "FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id";
const accountTxns = `SELECT ${bankTxnColumns} ${bankTxnsFrom} WHERE t.account_id = ? AND t.inv_id IS NULL`;
const inAccounts = "IN (SELECT value FROM json_each(?))";

/** What the preview reads of the accounts its entries go to. */
export interface TargetReads {
  /** Each account's number of bank transactions (none: 0). */
  counts: Map<number, number>;
  /** Every bank transaction of each account read whole; for a repeated bank id or fingerprint the last one read wins. */
  all: Map<number, ExistingTxns>;
  /** Each account's investment entries (none: absent). */
  inv: Map<number, ExistingInv[]>;
}

/** The accounts in runs whose rows together stay within one look-up's size (an account above it alone). */
function inRuns(ids: readonly number[], rows: ReadonlyMap<number, number>): number[][] {
  const runs: number[][] = [];
  let size = Infinity;
  for (const id of ids) {
    const own = rows.get(id) ?? 0;
    if (size + own > largeImport) {
      runs.push([]);
      size = 0;
    }
    runs[runs.length - 1].push(id);
    size += own;
  }
  return runs;
}

async function countsOf(db: Db, sql: string, ids: readonly number[]): Promise<Map<number, number>> {
  return new Map((await db.query<{ account_id: number; c: number }>(sql, [JSON.stringify(ids)])).map((r) => [r.account_id, r.c]));
}

/**
 * Reads what the preview needs of the accounts `ids`: their numbers of bank transactions, every bank
 * transaction of those `whole` chooses by their number, and their investment entries.
 */
export async function readTargets(db: Db, ids: readonly number[], whole: (id: number, count: number) => boolean): Promise<TargetReads> {
  const reads: TargetReads = { counts: new Map(), all: new Map(), inv: new Map() };
  if (ids.length === 0) return reads;
  reads.counts = await countsOf(db, `SELECT account_id, COUNT(*) AS c FROM transactions WHERE account_id ${inAccounts} AND inv_id IS NULL GROUP BY account_id`, ids);
  const wholeIds = ids.filter((id) => whole(id, reads.counts.get(id) ?? 0));
  for (const id of wholeIds) reads.all.set(id, emptyExisting());
  for (const run of inRuns(wholeIds, reads.counts)) {
    const rows = await db.query<ExistingTxn & { account_id: number }>(`SELECT t.account_id, ${bankTxnColumns} ${bankTxnsFrom} WHERE t.account_id ${inAccounts} AND t.inv_id IS NULL`, [JSON.stringify(run)]);
    for (const { account_id, ...row } of rows) {
      const existing = reads.all.get(account_id)!;
      pushTo(existing.byAmount, row.amount, row);
      if (row.fitid !== null) existing.byFitid.set(row.fitid, row);
      if (row.import_fp !== null) existing.byFp.set(row.import_fp, row);
    }
  }
  const invCounts = await countsOf(db, `SELECT account_id, COUNT(*) AS c FROM inv_txns WHERE account_id ${inAccounts} GROUP BY account_id`, ids);
  for (const run of inRuns([...invCounts.keys()], invCounts)) {
    const rows = await db.query<ExistingInv & { account_id: number }>(
      `SELECT i.account_id, i.date, i.action, i.qty, i.amount, i.fitid, i.import_fp, s.name, s.symbol FROM inv_txns i JOIN securities s ON s.id = i.security_id WHERE i.account_id ${inAccounts}`,
      [JSON.stringify(run)],
    );
    for (const { account_id, ...row } of rows) pushTo(reads.inv, account_id, row);
  }
  return reads;
}

/**
 * Large mode: the transactions booked with one of the dates and amounts (in the account's digits),
 * for the comparison by date, amount and payee. One look-up through the account and date index,
 * whatever the account's size; the amounts are checked there, so only candidates are read.
 */
export async function readSameDayTxns(db: Db, accountId: number, figures: readonly Figures[], into: ExistingTxns): Promise<void> {
  if (figures.length === 0) return;
  const days = [...new Set(figures.map((f) => f.date))];
  const dayAmounts = figures.map(({ date, amount }) => `${date}|${amount}`);
  const rows = await db.query<ExistingTxn>(
    `${accountTxns} AND t.date IN (SELECT value FROM json_each(?)) AND t.date || '|' || t.amount IN (SELECT value FROM json_each(?))`,
    [accountId, JSON.stringify(days), JSON.stringify(dayAmounts)],
  );
  for (const row of rows) pushTo(into.byAmount, row.amount, row);
}

const placeholders = (n: number) => Array.from({ length: n }, () => "?").join(",");

/**
 * Large mode: the transactions that carry one of the entries' fingerprints, looked up per block of
 * 500 entries within the block's dates.
 */
export async function readFingerprintMatches(db: Db, accountId: number, entries: readonly ParsedTxn[], into: ExistingTxns): Promise<void> {
  for (let at = 0; at < entries.length; at += block) {
    const withFp = entries.slice(at, at + block).filter((e) => e.importFp !== undefined);
    if (withFp.length === 0) continue;
    const dates = withFp.map((e) => e.date).sort();
    const rows = await db.query<{ import_fp: string; id: number; date: string; amount: number; payee: string | null }>(
      `SELECT t.import_fp, t.id, t.date, t.amount, p.name AS payee FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.account_id = ? AND t.date BETWEEN ? AND ? AND t.import_fp IN (${placeholders(withFp.length)})`,
      [accountId, dates[0], dates[dates.length - 1], ...(withFp.map((e) => e.importFp) as SqlParam[])],
    );
    for (const row of rows) {
      into.byFp.set(row.import_fp, { ...row, fitid: null, bank_date: null, bank_amount: null });
    }
  }
}

/**
 * The rows of `sql ... IN (values)`, asked a block of values at a time: `sql` takes the `leading`
 * parameters (say the account) and ends with the column the values are looked up in.
 */
export async function rowsIn<T>(db: Db, sql: string, leading: readonly SqlParam[], values: readonly SqlParam[]): Promise<T[]> {
  const rows: T[] = [];
  for (let at = 0; at < values.length; at += block) {
    const part = values.slice(at, at + block);
    rows.push(...(await db.query<T>(`${sql} IN (${placeholders(part.length)})`, [...leading, ...part])));
  }
  return rows;
}

/** Large mode: the transactions that carry one of the bank ids, with their figures and the bank's (a bank download compares them). */
export async function readBankIdMatches(db: Db, accountId: number, fitids: readonly string[], into: ExistingTxns): Promise<void> {
  const rows = await rowsIn<{ fitid: string; id: number; date: string; amount: number; bank_date: string | null; bank_amount: number | null }>(
    db,
    "SELECT fitid, id, date, amount, bank_date, bank_amount FROM transactions WHERE account_id = ? AND fitid",
    [accountId],
    fitids,
  );
  for (const row of rows) into.byFitid.set(row.fitid, { ...row, import_fp: null, payee: null });
}

/** The existing transaction with the entry's fingerprint, date and amount (in the account's digits), and a payee of its letters. */
export function fingerprintMatch(existing: ExistingTxns, entry: ParsedTxn, amount: number): ExistingTxn | undefined {
  const found = entry.importFp === undefined ? undefined : existing.byFp.get(entry.importFp);
  return found && found.date === entry.date && found.amount === amount && sameLettersBeyondKey(entry.payee, found.payee) ? found : undefined;
}

