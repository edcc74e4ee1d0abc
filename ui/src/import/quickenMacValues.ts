// The values of a Quicken for Mac store as the reader takes them: texts trimmed (an empty text is
// missing), numbers whatever their storage class, Core Data dates (seconds since 2001-01-01 UTC)
// as "YYYY-MM-DD", and amounts (decimal numbers) as minor units of their account's currency, read
// as the other readers read a file's amounts.

import type { SqlValue } from "../core/dbDriver";
import { isoDate } from "../core/dates";
import { type MoneyReading, readMoney } from "../core/money";
import { plainDecimal } from "../core/plainDecimal";

/** Seconds from 1970-01-01 to 2001-01-01, Core Data's reference date. */
const coreDataEpoch = 978_307_200;
const lastYear = 9999;

export function storeText(v: SqlValue | undefined): string | undefined {
  if (typeof v === "number") return String(v);
  if (typeof v !== "string") return undefined;
  const text = v.trim();
  return text === "" ? undefined : text;
}

/** A finite number, or null for NULL, a blob or a text that is not a number. */
export function storeNumber(v: SqlValue | undefined): number | null {
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() !== "" ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
}

/** The UTC date of a Core Data time; null when it is missing or names no date of the years 100 to 9999. */
export function coreDataDate(v: SqlValue | undefined): string | null {
  const seconds = storeNumber(v);
  if (seconds === null) return null;
  const t = new Date((seconds + coreDataEpoch) * 1000);
  const year = t.getUTCFullYear();
  if (Number.isNaN(year) || year > lastYear) return null;
  return isoDate(year, t.getUTCMonth() + 1, t.getUTCDate());
}

/** A value the store leaves out: NULL, or a blank text. */
export const isMissing = (v: SqlValue | undefined): boolean => v === null || v === undefined || (typeof v === "string" && v.trim() === "");

/**
 * An amount read as a file's amount is, in minor units of the currency (USD when absent), with
 * whether digits beyond the currency's were rounded away; no minor units when it is missing, no
 * number, or too large to keep exactly. The stored number is read as the shortest decimal that
 * gives it back, the digits Quicken wrote.
 */
export function storeMoney(v: SqlValue | undefined, currency: string | undefined): MoneyReading {
  const n = storeNumber(v);
  return readMoney(n === null ? null : plainDecimal(n), currency ?? "USD");
}
