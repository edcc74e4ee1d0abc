// Schedules of bills and deposits: one `recurring` row each, with a single category or transfer
// account, or a list of splits kept as JSON. A schedule is pinned to a day of the month, so one due
// on the 31st comes back to the 31st after a short month.
//
// saveRecurring and deleteRecurring open no transaction: their callers run them inside one.

import { monthEnd } from "../core/dates";
import type { Db } from "../core/db";
import { sum } from "../core/money";
import type { SplitInput } from "../core/transactions";
import type { BillFreq } from "./dueDates";

/** A schedule as stored; `splits` is the JSON text of a split schedule's `SplitInput` list. */
export interface Recurring {
  id: number;
  account_id: number;
  payee: string;
  category_id: number | null;
  transfer_account_id: number | null;
  amount: number;
  memo: string | null;
  freq: BillFreq;
  next_date: string;
  remind_days: number;
  splits: string | null;
  every: number;
  day: number | null;
}

/** A schedule as saved: without id for a new one; a split schedule's splits as a list. */
export interface RecurringInput
  extends Omit<Recurring, "id" | "remind_days" | "splits" | "every" | "day"> {
  id?: number;
  remind_days?: number | null;
  splits?: SplitInput[] | null;
  every?: number | null;
  /** The day of the month to keep to; taken only where `next_date` is its month's clamped end. */
  day?: number | null;
}

export function listRecurring(db: Db): Promise<Recurring[]> {
  return db.query<Recurring>("SELECT * FROM recurring ORDER BY next_date, payee");
}

/** A split schedule's amount: always the sum of its splits. */
export function splitsAmount(splits: readonly SplitInput[]): number {
  return sum(splits.map((s) => s.amount));
}

export function recurringSplits(rec: Pick<Recurring, "splits">): SplitInput[] | null {
  return rec.splits ? (JSON.parse(rec.splits) as SplitInput[]) : null;
}

/** The day a schedule keeps to: a later day stays only while the next date is clamped to its month's end. */
function pinnedDay(kept: number | null | undefined, nextDate: string): number {
  const d = Number(nextDate.slice(8, 10));
  return kept != null && kept > d && nextDate === monthEnd(nextDate) ? kept : d;
}

export async function saveRecurring(db: Db, rec: RecurringInput): Promise<number> {
  const splits = Array.isArray(rec.splits) && rec.splits.length > 0 ? rec.splits : null;
  const amount = splits ? splitsAmount(splits) : rec.amount;
  const every = rec.every ?? 1;
  if (!(Number.isInteger(every) && every >= 1 && every <= 12)) throw new Error("Repeat every 1 to 12 periods");
  // Entered, such a transfer would move money nowhere and leave a transfer split without a counterpart.
  const targets = splits ? splits.map((s) => s.transferAccountId) : [rec.transfer_account_id];
  if (targets.includes(rec.account_id)) throw new Error("A schedule cannot transfer into its own account");
  const values = [
    rec.account_id,
    // Trimmed, as payees are: detection knows a scheduled payee by its name.
    rec.payee.trim(),
    rec.category_id,
    rec.transfer_account_id,
    amount,
    rec.memo,
    rec.freq,
    rec.next_date,
    rec.remind_days ?? 7,
    splits ? JSON.stringify(splits) : null,
    every,
  ];
  if (rec.id !== undefined) {
    const stored = await db.get<{ day: number | null }>("SELECT next_date, day FROM recurring WHERE id = ?", [rec.id]);
    await db.run(
      "UPDATE recurring SET account_id=?, payee=?, category_id=?, transfer_account_id=?, amount=?, memo=?, freq=?, next_date=?, remind_days=?, splits=?, every=?, day=? WHERE id=?",
      [...values, pinnedDay(stored?.day, rec.next_date), rec.id],
    );
    return rec.id;
  }
  return db.insert(
    "INSERT INTO recurring (account_id, payee, category_id, transfer_account_id, amount, memo, freq, next_date, remind_days, splits, every, day) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
    [...values, pinnedDay(rec.day, rec.next_date)],
  );
}

export async function deleteRecurring(db: Db, id: number): Promise<void> {
  await db.run("DELETE FROM recurring WHERE id = ?", [id]);
}
