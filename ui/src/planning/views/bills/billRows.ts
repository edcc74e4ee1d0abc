// What the bills page shows of a schedule: its due note and state, its category label, and the
// header's count and net of what falls due within 30 days. Each amount belongs to its account's
// currency, so the net is summed through the exchange rates in the base currency.

import { addDays } from "../../../core/dates";
import type { FxConverter } from "../../../core/fx";
import { sum } from "../../../core/money";

/** Overdue schedules count as due soon. */
export const dueSoonDays = 30;

interface Scheduled {
  account_id: number;
  amount: number;
  next_date: string;
}

export interface DueSoon {
  count: number;
  /** Minor units of the base currency. */
  net: number;
}

export function dueSoon(list: readonly Scheduled[], today: string, currencyOf: (accountId: number) => string, fx: FxConverter): DueSoon {
  const limit = addDays(today, dueSoonDays);
  const soon = list.filter((rec) => rec.next_date <= limit);
  return { count: soon.length, net: sum(soon.map((rec) => fx.toBase(rec.amount, currencyOf(rec.account_id), today))) };
}

/** "2d overdue", "today" or "in 3d". */
export function dueNote(daysUntil: number): string {
  if (daysUntil < 0) return `${-daysUntil}d overdue`;
  return daysUntil === 0 ? "today" : `in ${daysUntil}d`;
}

export function dueState(daysUntil: number, remindDays: number): "overdue" | "due" | undefined {
  if (daysUntil < 0) return "overdue";
  return daysUntil <= remindDays ? "due" : undefined;
}

interface Categorised {
  category_id: number | null;
  transfer_account_id: number | null;
}

/** "[Savings]" for a transfer, else the category's path, else nothing. */
export function scheduleCategoryLabel(rec: Categorised, acctName: ReadonlyMap<number, string>, catPath: ReadonlyMap<number, string>): string {
  if (rec.transfer_account_id != null) return `[${acctName.get(rec.transfer_account_id) ?? ""}]`;
  if (rec.category_id != null) return catPath.get(rec.category_id) ?? "";
  return "";
}
