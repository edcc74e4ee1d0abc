// A budget's share of a period, from the days the period covers in each calendar month: a whole
// month counts 1, a part of one its days over the month's length. The share is never rounded before
// it multiplies an amount; only the amount is rounded, once.

import { daysBetween, monthEnd } from "../core/dates";
import { roundHalfUp } from "../core/money";
import type { BudgetPeriod } from "./budgets";
import { periodMonths } from "./reportPeriod";

/** The first and the last day of the date's month. */
export function monthBounds(date: string): [string, string] {
  return [`${date.slice(0, 7)}-01`, monthEnd(date)];
}

/** Per calendar month of the period: [days of the period in it, days of the month]. */
function monthPieces(from: string, to: string): [number, number][] {
  if (to < from) return [];
  return periodMonths(from, to).map((month) => {
    const [first, last] = monthBounds(`${month}-01`);
    return [daysBetween(from > first ? from : first, to < last ? to : last) + 1, daysBetween(first, last) + 1];
  });
}

/** The months, fractional, that the period covers, to 6 decimals (22/31 of March gives 0.709677). */
export function monthsCovered(from: string, to: string): number {
  const months = monthPieces(from, to).reduce((sum, [days, length]) => sum + days / length, 0);
  return Math.round(months * 1e6) / 1e6;
}

/** A monthly or yearly amount prorated to the period. */
export function prorateBudget(amount: number, period: BudgetPeriod, from: string, to: string): number {
  const share = monthPieces(from, to).reduce((sum, [days, length]) => sum + (amount * days) / length, 0);
  return roundHalfUp(period === "monthly" ? share : share / 12);
}

/** The part of the amount due by `day` of the period, both ends counted (day 1 of 31 is 1/31). */
export function prorateToDay(amount: number, from: string, to: string, day: string): number {
  if (day < from) return 0;
  if (day >= to) return amount;
  return roundHalfUp((amount * (daysBetween(from, day) + 1)) / (daysBetween(from, to) + 1));
}
