// Balance snapshots: each account's closing balance at month ends (and at the dates reports ask
// for), so that net worth reads one stored balance per account and point. A row's balance is the sum
// of the account's transactions dated on or before it; the schema's triggers keep existing rows true
// through every later write, and a build only adds rows. Snapshots are derived data: builds run as
// transactions of their own, queued like every change, but are never an undo step.
//
// No row is built past the horizon, the later of today and the newest transaction: balances no
// longer change after it, so a later date reads the row at the horizon, and a report that ends in
// the far future builds no rows for the years in between.

import { addMonths, localToday, monthEnd } from "./dates";
import type { Db } from "./db";
import { FrameBreaks } from "./frameBreaks";
import type { Stmt } from "./dbDriver";
import { firstTxnDateSql } from "./schema";

// An account's rows as one statement of a JSON list of [asof, balance] pairs: a file dated a century
// back needs a row for every month since, and a statement for each would hold the file for a minute.
const insertSnapshots = [
  "INSERT OR REPLACE INTO balance_snapshots (account_id, asof, balance)",
  "SELECT ?1, json_extract(value, '$[0]'), json_extract(value, '$[1]') FROM json_each(?2)",
].join(" ");

// A row at ?1 for every account that has none there: the newest earlier row plus the transactions
// after it. Rows dated later may exist (a build reaching into the future, a host import up to
// today), so a point between month ends cannot be read from the rows around it.
const snapshotAtDateSql = [
  "INSERT INTO balance_snapshots (account_id, asof, balance)",
  "SELECT a.id, ?1, COALESCE(b.balance, 0) + COALESCE((SELECT SUM(t.amount) FROM transactions t",
  "  WHERE t.account_id = a.id AND t.date > COALESCE(b.asof, '') AND t.date <= ?1), 0)",
  "FROM accounts a LEFT JOIN balance_snapshots b ON b.account_id = a.id",
  "  AND b.asof = (SELECT MAX(x.asof) FROM balance_snapshots x WHERE x.account_id = a.id AND x.asof < ?1)",
  "WHERE NOT EXISTS (SELECT 1 FROM balance_snapshots y WHERE y.account_id = a.id AND y.asof = ?1)",
].join("\n");

// The rows of a build go to the database in batches of about this many bytes of parameters: the rows
// of a hundred thousand accounts at once are more than the host takes in one call, and a browser
// writes each batch without a frame.
const batchBytes = 32 << 10;

const nextMonth = (month: string) => addMonths(`${month}-01`, 1).slice(0, 7);

// The newest transaction date of any existing account, each account read from its own index range.
const lastTxnDateSql = "SELECT MAX((SELECT MAX(t.date) FROM transactions t WHERE t.account_id = a.id)) AS d FROM accounts a";

async function firstTxnDate(db: Db): Promise<string | null> {
  return (await db.get<{ d: string | null }>(firstTxnDateSql))?.d ?? null;
}

async function snapshotHorizon(db: Db): Promise<string> {
  const newest = (await db.get<{ d: string | null }>(lastTxnDateSql))?.d ?? "";
  const today = localToday();
  return newest > today ? newest : today;
}

type MonthSums = { m: string; s: number }[];

/** The sums by month of the account's transactions after `after` up to asOf. */
function monthSums(db: Db, id: number, after: string, asOf: string): Promise<MonthSums> {
  return db.query<{ m: string; s: number }>(
    "SELECT substr(date, 1, 7) AS m, SUM(amount) AS s FROM transactions WHERE account_id = ? AND date > ? AND date <= ? GROUP BY m ORDER BY m",
    [id, after, asOf],
  );
}

/** The sums by month of every account's transactions up to asOf, by account: one read where no account has rows yet. */
async function allMonthSums(db: Db, asOf: string): Promise<Map<number, MonthSums>> {
  const rows = await db.query<{ account_id: number; m: string; s: number }>(
    "SELECT account_id, substr(date, 1, 7) AS m, SUM(amount) AS s FROM transactions WHERE date <= ? GROUP BY account_id, m ORDER BY account_id, m",
    [asOf],
  );
  const sums = new Map<number, MonthSums>();
  for (const { account_id, m, s } of rows) {
    const account = sums.get(account_id);
    if (account) account.push({ m, s });
    else sums.set(account_id, [{ m, s }]);
  }
  return sums;
}

/** The month-end rows of one account from its newest row (or the file's first month) up to asOf, from the sums of its months after that row, as one statement. */
function monthRows(id: number, newest: { asof: string; balance: number } | undefined, sums: MonthSums, first: string, asOf: string): Stmt[] {
  const last = newest?.asof;
  let balance = newest?.balance ?? 0;
  const rows: [string, number][] = [];
  let next = 0;
  let month = last === undefined ? first.slice(0, 7) : last === monthEnd(last) ? nextMonth(last.slice(0, 7)) : last.slice(0, 7);
  for (; `${month}-01` <= asOf; month = nextMonth(month)) {
    while (next < sums.length && sums[next].m <= month) balance += sums[next++].s;
    const end = monthEnd(`${month}-01`);
    rows.push([end < asOf ? end : asOf, balance]);
  }
  return rows.length === 0 ? [] : [{ sql: insertSnapshots, params: [id, JSON.stringify(rows)] }];
}

/**
 * Brings every account's rows up to asOf, with a row at asOf itself for every account; an asOf past
 * the horizon builds up to the horizon.
 */
export function ensureBalanceSnapshots(db: Db, asked: string): Promise<void> {
  return db.tx(async (t) => {
    const accounts = await t.query<{ id: number }>("SELECT id FROM accounts");
    if (accounts.length === 0) return;
    const first = await firstTxnDate(t);
    if (first === null) return;
    const horizon = await snapshotHorizon(t);
    const asOf = asked < horizon ? asked : horizon;
    // SQLite takes the bare `balance` from the row that holds the MAX.
    const newest = new Map(
      (
        await t.query<{ account_id: number; asof: string; balance: number }>(
          "SELECT account_id, MAX(asof) AS asof, balance FROM balance_snapshots GROUP BY account_id",
        )
      ).map((r) => [r.account_id, r]),
    );
    let stmts: Stmt[] = [];
    let bytes = 0;
    // A rebuild (after a large import) reads every account's whole history: in one pass, not one read an account.
    const rebuilt = newest.size === 0 ? await allMonthSums(t, asOf) : undefined;
    const breaks = new FrameBreaks();
    for (const { id } of accounts) {
      const row = newest.get(id);
      if (row !== undefined && row.asof >= asOf) continue;
      await breaks.give();
      const sums = rebuilt ? (rebuilt.get(id) ?? []) : await monthSums(t, id, row?.asof ?? "", asOf);
      for (const stmt of monthRows(id, row, sums, first, asOf)) {
        stmts.push(stmt);
        bytes += JSON.stringify(stmt.params).length;
      }
      if (bytes < batchBytes) continue;
      await t.batch(stmts);
      [stmts, bytes] = [[], 0];
    }
    if (asOf >= first) stmts.push({ sql: snapshotAtDateSql, params: [asOf] });
    await t.batch(stmts);
  }, null);
}

/**
 * A row at each of the dates for every account that lacks one; dates before the first transaction
 * need none, and dates past the horizon read the horizon's row.
 */
export function ensureSnapshotsAt(db: Db, dates: readonly string[]): Promise<void> {
  return db.tx(async (t) => {
    const first = await firstTxnDate(t);
    if (first === null) return;
    const horizon = await snapshotHorizon(t);
    await t.batch(dates.filter((d) => d >= first && d <= horizon).map((d) => ({ sql: snapshotAtDateSql, params: [d] })));
  }, null);
}

/**
 * For each of the ascending dates, account id → the balance of its newest row on or before that date
 * (an account without such a row is absent). One read, one forward walk per account.
 */
export async function snapshotBalancesAt(db: Db, dates: readonly string[]): Promise<Map<number, number>[]> {
  if (dates.length === 0) return [];
  const maps = dates.map(() => new Map<number, number>());
  const rows = await db.query<{ account_id: number; asof: string; balance: number }>(
    "SELECT account_id, asof, balance FROM balance_snapshots WHERE asof <= ? ORDER BY account_id, asof",
    [dates[dates.length - 1]],
  );
  for (let start = 0; start < rows.length; ) {
    const account = rows[start].account_id;
    let end = start;
    while (end < rows.length && rows[end].account_id === account) end++;
    let at = start - 1;
    dates.forEach((date, i) => {
      while (at + 1 < end && rows[at + 1].asof <= date) at++;
      if (at >= start) maps[i].set(account, rows[at].balance);
    });
    start = end;
  }
  return maps;
}
