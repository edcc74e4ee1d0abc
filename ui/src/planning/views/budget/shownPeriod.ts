// The period the budget page shows: the anchor's month, or in the year mode the anchor's calendar
// year; the period's name between the arrows, and where the arrows move the anchor.

import { addMonths } from "../../../core/dates";
import { monthBounds } from "../../budgetPeriods";

export type BudgetMode = "month" | "year";

export const monthNames = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
] as const;

/** The first and the last day shown. */
export function shownPeriod(mode: BudgetMode, anchor: string): [string, string] {
  const year = anchor.slice(0, 4);
  return mode === "month" ? monthBounds(anchor) : [`${year}-01-01`, `${year}-12-31`];
}

/** "March 2026" in the month mode, "2026" in the year mode. */
export function periodName(mode: BudgetMode, anchor: string): string {
  const year = anchor.slice(0, 4);
  return mode === "month" ? `${monthNames[Number(anchor.slice(5, 7)) - 1]} ${year}` : year;
}

/** The anchor one period earlier (-1) or later (1): a month, or twelve in the year mode. */
export function stepAnchor(mode: BudgetMode, anchor: string, direction: 1 | -1): string {
  return addMonths(anchor, direction * (mode === "month" ? 1 : 12));
}

/** Pace markers belong to the month that holds today. */
export function isCurrentPeriod(mode: BudgetMode, anchor: string, today: string): boolean {
  return mode === "month" && anchor.slice(0, 7) === today.slice(0, 7);
}
