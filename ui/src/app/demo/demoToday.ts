// The date the demonstration data is built around. The address may name one ("?today=2024-06-30");
// anything that is not a real date written exactly so is ignored for the local date.

import { localToday, parseDate } from "../../core/dates";

/** True for a real calendar date written exactly "YYYY-MM-DD". */
export function isDemoDate(text: string): boolean {
  return parseDate(text) === text;
}

export function demoToday(requested: string | null): string {
  return requested !== null && isDemoDate(requested) ? requested : localToday();
}
