// Suggesting schedules from history: payments to one payee in one account that come at a steady
// interval with a steady amount over the last 400 days and have not stopped. One query, then
// grouping in memory. Payments into a loan that is paid off, or that a bill already pays, are no
// series to schedule: a new schedule would pay the loan twice, or past its end; nor are payments
// to a payee that a bill already pays, whose name is known by its key as every name is (a bill to
// "MÜLLER GMBH" pays "Müller GmbH").

import { addDays, daysBetween, localToday } from "../core/dates";
import type { Db } from "../core/db";
import { nameKey } from "../core/nameKey";
import { nextDueDate, type BillFreq } from "./dueDates";
import { loansPaidOrBilled } from "./loanBills";
import type { RecurringInput } from "./recurring";

/**
 * Transactions seen once each (a transfer on the side created first), with their category. ?1 is
 * the first day looked at, ?2 the JSON list of the loans no payment may be suggested into.
 */
export const detectionQuery =
  "SELECT t.account_id, p.name AS payee, t.date, t.amount, MIN(CASE WHEN t.inl THEN t.category_id ELSE s.category_id END) AS category_id, MIN(s.transfer_account_id) AS transfer_account_id " +
  "FROM transactions t JOIN payees p ON p.id = t.payee_id LEFT JOIN splits s ON s.txn_id = t.id " +
  "WHERE t.account_id IN (SELECT id FROM accounts) AND t.date >= ?1 AND t.inv_id IS NULL AND p.name <> 'Opening Balance' " +
  "AND t.account_id NOT IN (SELECT value FROM json_each(?2)) " +
  "AND t.id NOT IN (SELECT txn_id FROM splits WHERE transfer_account_id IN (SELECT value FROM json_each(?2))) " +
  "AND NOT EXISTS (SELECT 1 FROM splits s2 JOIN transactions t2 ON t2.id = s2.txn_id WHERE s2.id = s.link_split_id AND t2.id < t.id) " +
  "GROUP BY t.id HAVING t.inl OR COUNT(s.id) > 0 ORDER BY t.date";

interface SeenTxn {
  account_id: number;
  payee: string;
  date: string;
  amount: number;
  category_id: number | null;
  transfer_account_id: number | null;
}

export type RecurringSuggestion = Omit<RecurringInput, "id" | "remind_days" | "every" | "day" | "splits">;

/** Median gap bounds in days, inclusive. */
const gapBands: readonly [number, number, BillFreq][] = [
  [6, 8, "weekly"],
  [13, 15, "biweekly"],
  [27, 32, "monthly"],
  [88, 93, "quarterly"],
  [360, 370, "yearly"],
];

const lookBackDays = 400;
/** A series whose expected occurrence is longer overdue than this has stopped. */
const stoppedAfterDays = 45;
/** Largest spread of the amounts, as a share of the latest amount. */
const amountSpread = 0.2;

function suggestion(rows: readonly SeenTxn[], today: string): RecurringSuggestion | null {
  const gaps = rows
    .slice(1)
    .map((r, i) => daysBetween(rows[i].date, r.date))
    .sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)];
  const freq = gapBands.find(([low, high]) => median >= low && median <= high)?.[2];
  if (!freq) return null;
  const last = rows[rows.length - 1];
  let low = last.amount;
  let high = last.amount;
  for (const r of rows) {
    low = Math.min(low, r.amount);
    high = Math.max(high, r.amount);
  }
  if (high - low > amountSpread * Math.abs(last.amount)) return null;
  let next = nextDueDate(last.date, freq);
  if (daysBetween(next, today) > stoppedAfterDays) return null;
  while (next < today) next = nextDueDate(next, freq);
  return {
    account_id: last.account_id,
    payee: last.payee,
    category_id: last.category_id,
    transfer_account_id: last.transfer_account_id,
    amount: last.amount,
    memo: null,
    freq,
    next_date: next,
  };
}

/** The key of a payee's name with the blanks around it dropped. */
const payeeKey = (name: string) => nameKey(name.trim());

export async function detectRecurring(db: Db, today = localToday()): Promise<RecurringSuggestion[]> {
  const groups = new Map<string, SeenTxn[]>();
  const loans = JSON.stringify(await loansPaidOrBilled(db));
  const scheduled = new Set((await db.query<{ payee: string }>("SELECT DISTINCT payee FROM recurring")).map((r) => payeeKey(r.payee)));
  for (const row of await db.query<SeenTxn>(detectionQuery, [addDays(today, -lookBackDays), loans])) {
    const payee = payeeKey(row.payee);
    if (scheduled.has(payee)) continue;
    const key = `${row.account_id}\u0000${payee}`;
    const group = groups.get(key);
    if (group) group.push(row);
    else groups.set(key, [row]);
  }
  const found: RecurringSuggestion[] = [];
  for (const rows of groups.values()) {
    const suggested = rows.length >= 3 ? suggestion(rows, today) : null;
    if (suggested) found.push(suggested);
  }
  return found;
}
