// Reminders: a schedule is due from `remind_days` before its next date until it is entered,
// skipped or deleted. Nothing is stored; it is worked out from today each time.

import { daysBetween, localToday } from "../core/dates";
import type { Db } from "../core/db";
import { listRecurring, type Recurring } from "./recurring";

export interface DueBill extends Recurring {
  /** Days from today to the next date; negative when overdue. */
  daysUntil: number;
}

export async function dueBills(db: Db, today = localToday()): Promise<DueBill[]> {
  return (await listRecurring(db))
    .map((rec) => ({ ...rec, daysUntil: daysBetween(today, rec.next_date) }))
    .filter((rec) => rec.daysUntil <= rec.remind_days);
}

/** The number the frame shows on its "Bills & reminders" entry. */
export async function dueBillCount(db: Db, today = localToday()): Promise<number> {
  return (await dueBills(db, today)).length;
}
