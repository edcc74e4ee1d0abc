// The date order a QIF file shows by its own dates. A file written day first and read month first
// loses the entries whose day is above 12 and reads the others with day and month swapped; a
// preview says so when the chosen order fails on some of the file's dates and another reads all.

import { type DateOrder, parseDate } from "../core/dates";

const orders: readonly DateOrder[] = ["MDY", "DMY", "YMD"];

/** The date texts of the file's D lines that read as a date in some order (D also holds descriptions). */
function qifDates(text: string): string[] {
  const dates = new Set<string>();
  for (const line of text.split(/\r\n|\r|\n/)) {
    if (line[0] !== "D") continue;
    const date = line.slice(1).trim();
    if (orders.some((order) => parseDate(date, order) !== null)) dates.add(date);
  }
  return [...dates];
}

/** Another order that reads every date of the file when the chosen one fails on some; else null. */
export function betterQifDateOrder(text: string, chosen: DateOrder): DateOrder | null {
  const dates = qifDates(text);
  const readsAll = (order: DateOrder) => dates.every((date) => parseDate(date, order) !== null);
  if (readsAll(chosen)) return null;
  return orders.find((order) => order !== chosen && readsAll(order)) ?? null;
}
