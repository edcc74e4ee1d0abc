// The years a person's books can hold. A file's date outside them is a slip (a year written as
// 0100, or 2204): the entry starts unticked, with a warning, since booked it would sit centuries
// from the rest and give every account a balance snapshot for each month in between.

import { localToday } from "../core/dates";

/** No one keeps their own books from before this year: an earlier date is written wrong. */
export const firstBookYear = 1900;
/** Files date entries ahead (scheduled payments, statement ends, planned books) by years; a century ahead is a slip. */
export const bookYearsAhead = 10;

/** The last year books can hold, counted from today's. */
export const lastBookYear = (today = localToday()) => Number(today.slice(0, 4)) + bookYearsAhead;

/** Whether the date ("YYYY-MM-DD") lies within the years books can hold. */
export function inBookYears(date: string, today = localToday()): boolean {
  const year = Number(date.slice(0, 4));
  return year >= firstBookYear && year <= lastBookYear(today);
}

export const outOfYearsNote = "Date outside the years books hold: check it before ticking";

/** The warning naming an entry whose date lies outside the years books hold. */
export const outOfYearsWarning = (entry: string, today = localToday()) =>
  `Date of ${entry} lies outside the years books hold (${firstBookYear} to ${lastBookYear(today)}): left unticked`;
