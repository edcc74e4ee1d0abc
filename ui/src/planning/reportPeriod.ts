// A report's period: two "YYYY-MM-DD" days, both included. A period may end before it starts (it
// then holds nothing), but it may not span more than a century: the month-by-month figures build a
// point per month, and a date typed far into the future would ask for tens of thousands of them.

import { addMonths, parseTypedDate } from "../core/dates";

export const longestReportYears = 100;

const isDay = (text: string) => parseTypedDate(text) === text;

/** Throws the user's message when the period is not two days, or when `to` lies over 100 years after `from`. */
export function checkReportPeriod(from: string, to: string): void {
  if (!isDay(from) || !isDay(to)) throw new Error("A report period needs a start and an end date");
  const years = Number(to.slice(0, 4)) - Number(from.slice(0, 4));
  if (years > longestReportYears || (years === longestReportYears && to.slice(5) > from.slice(5))) {
    throw new Error(`A report period can span at most ${longestReportYears} years`);
  }
}

/** The months from from's month while their first day is on or before to, as "YYYY-MM". */
export function periodMonths(from: string, to: string): string[] {
  const months: string[] = [];
  for (let m = from.slice(0, 7); `${m}-01` <= to; m = addMonths(`${m}-01`, 1).slice(0, 7)) months.push(m);
  return months;
}
