// The date step of a schedule. Months are counted from the first of the month, so no day is
// clamped on the way, and a pinned day brings a schedule back to the 31st after a short month.

import { addDays, addMonths, monthEnd, pad2 } from "../core/dates";

export type BillFreq = "weekly" | "biweekly" | "monthly" | "quarterly" | "yearly";

/** Each frequency's unit in labels: "every {count × every} {word}s". */
const units: Record<BillFreq, { count: number; word: string }> = {
  weekly: { count: 1, word: "week" },
  biweekly: { count: 2, word: "week" },
  monthly: { count: 1, word: "month" },
  quarterly: { count: 3, word: "month" },
  yearly: { count: 1, word: "year" },
};

export const billFrequencies: readonly BillFreq[] = ["weekly", "biweekly", "monthly", "quarterly", "yearly"];

const monthsPerPeriod: Partial<Record<BillFreq, number>> = { monthly: 1, quarterly: 3, yearly: 12 };

function periods(every: number | null | undefined): number {
  const whole = Math.trunc(every ?? 1);
  return Number.isFinite(whole) ? Math.max(1, whole) : 1;
}

/** The date `every` periods after `date`; month steps land on `day` (else date's own day), clamped. */
export function nextDueDate(date: string, freq: BillFreq, every: number | null = 1, day: number | null = null): string {
  const n = periods(every);
  if (freq === "weekly") return addDays(date, 7 * n);
  if (freq === "biweekly") return addDays(date, 14 * n);
  const target = addMonths(`${date.slice(0, 7)}-01`, (monthsPerPeriod[freq] as number) * n);
  const last = Number(monthEnd(target).slice(8));
  return `${target.slice(0, 8)}${pad2(Math.min(day ?? Number(date.slice(8, 10)), last))}`;
}

export function nextOccurrence(rec: { next_date: string; freq: BillFreq; every?: number | null; day?: number | null }): string {
  return nextDueDate(rec.next_date, rec.freq, rec.every ?? 1, rec.day ?? null);
}

/** "monthly", or "every 4 weeks" for biweekly every 2. */
export function everyLabel(freq: BillFreq, every: number | null = 1): string {
  if (every === null || !(every > 1)) return freq;
  const unit = units[freq];
  return `every ${unit.count * every} ${unit.word}s`;
}
