// Dates as "YYYY-MM-DD" text. Arithmetic works on UTC calendar days so that time zones and
// daylight saving never shift a date; only localToday reads the local calendar.

export type DateOrder = "MDY" | "DMY" | "YMD";

const dayMs = 86_400_000;

export function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function ymd(year: number, month: number, day: number): string {
  // Four digits also for the years 100 to 999, so that dates compare as texts.
  return `${String(year).padStart(4, "0")}-${pad2(month)}-${pad2(day)}`;
}

function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
}

function daysInMonth(year: number, month: number): number {
  return month === 2 ? (isLeapYear(year) ? 29 : 28) : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

/** "YYYY-MM-DD" of a real Gregorian date from the year 100 on, else null. */
export function isoDate(year: number, month: number, day: number): string | null {
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return ymd(year, month, day);
}

const isoPrefix = /^(\d{4})-?(\d{2})-?(\d{2})/;
const separated = /^(\d{1,4})\s*[/.-]\s*(\d{1,2})\s*[/.'-]\s*(\d{1,4})$/;

function fullYear(written: string): number {
  const year = Number(written);
  if (written.length > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

/** A typed or imported date in the given field order, or null when it is not a real date. */
export function parseDate(input: string, order: DateOrder = "MDY"): string | null {
  const text = input.trim();
  const iso = isoPrefix.exec(text);
  if (iso) return isoDate(Number(iso[1]), Number(iso[2]), Number(iso[3]));
  const m = separated.exec(text);
  if (!m) return null;
  const [, p1, p2, p3] = m;
  if (p1.length === 4 || order === "YMD") return isoDate(fullYear(p1), Number(p2), Number(p3));
  if (order === "DMY") return isoDate(fullYear(p3), Number(p2), Number(p1));
  return isoDate(fullYear(p3), Number(p1), Number(p2));
}

/** True for "YYYY-MM-DD" text of a real date, as services and files must give it. */
export function isDateText(value: unknown): value is string {
  return typeof value === "string" && parseDate(value) === value;
}

/**
 * A date the user typed: as parseDate reads it, but the whole text must be the date. Imports may
 * carry a time after an ISO date; in a typed field such leftover text is a typing slip.
 */
export function parseTypedDate(input: string, order: DateOrder = "MDY"): string | null {
  const text = input.trim();
  const iso = isoPrefix.exec(text);
  if (iso && iso[0].length !== text.length) return null;
  return parseDate(text, order);
}

export function localToday(): string {
  const now = new Date();
  return ymd(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** Today's date in UTC, as the host's import commits count days. */
export function utcToday(): string {
  return fromUtc(Date.now());
}

function utcMidnight(date: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) throw new Error(`Invalid date: ${date}`);
  const t = new Date(0);
  t.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return t.getTime();
}

function fromUtc(ms: number): string {
  const t = new Date(ms);
  return ymd(t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate());
}

export function addDays(date: string, days: number): string {
  return fromUtc(utcMidnight(date) + days * dayMs);
}

/** The date n months later, its day clamped to the target month's length. */
export function addMonths(date: string, months: number): string {
  const [y, m, d] = date.split("-").map(Number);
  const t = 12 * y + (m - 1) + months;
  const year = Math.floor(t / 12);
  const month = t - 12 * year + 1;
  return ymd(year, month, Math.min(d, daysInMonth(year, month)));
}

export function monthEnd(date: string): string {
  return addDays(addMonths(`${date.slice(0, 7)}-01`, 1), -1);
}

export function daysBetween(a: string, b: string): number {
  return Math.round((utcMidnight(b) - utcMidnight(a)) / dayMs);
}

/** True when the sale falls after the acquisition's first anniversary (29 February counts as 1 March). */
export function isLongTerm(acquired: string, sold: string): boolean {
  const [y, m, d] = acquired.split("-").map(Number);
  const anniversary = m === 2 && d === 29 ? `${y + 1}-03-01` : ymd(y + 1, m, d);
  return sold > anniversary;
}

/** In items sorted by date, the last index dated on or before the date, or -1 when none is. */
export function lastIndexOnOrBefore<T>(items: readonly T[], date: string, dateOf: (item: T) => string): number {
  let low = 0;
  let high = items.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (dateOf(items[middle]) <= date) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}
