// Reminders: a schedule is due from `remind_days` before its next date until it is entered,
// skipped or deleted, unless it is the bill of a loan that is paid off. Nothing is stored; it is
// worked out from today each time.

import { daysBetween, localToday } from "../core/dates";
import type { Db } from "../core/db";
import { paidOffLoanBills } from "./loanBills";
import { listRecurring, type Recurring } from "./recurring";

export interface DueBill extends Recurring {
  /** Days from today to the next date; negative when overdue. */
  daysUntil: number;
}

export async function dueBills(db: Db, today = localToday()): Promise<DueBill[]> {
  const paidOff = await paidOffLoanBills(db);
  return (await listRecurring(db))
    .map((rec) => ({ ...rec, daysUntil: daysBetween(today, rec.next_date) }))
    .filter((rec) => rec.daysUntil <= rec.remind_days && !paidOff.has(rec.id));
}

/** The number the frame shows on its "Bills & reminders" entry. */
export async function dueBillCount(db: Db, today = localToday()): Promise<number> {
  return (await dueBills(db, today)).length;
}
