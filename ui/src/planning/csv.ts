// The CSV writer of every export: cells joined by ",", rows by CR LF, a cell quoted only when it
// holds a double quote, a comma or a line break. Amounts are written plain in the currency's digits.

import { currencyDigits, fromMinor, roundHalfUp } from "../core/money";

const needsQuotes = /[",\r\n]/;

export function csvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  return needsQuotes.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/**
 * Fixed decimals of the currency, "." as separator, no grouping and no sign of the currency.
 * Converted values are rounded to whole minor units first, halves up as everywhere on the page, so
 * binary fractions cannot round a half down or leave a "-0.00".
 */
export function csvAmount(minor: number, cur = "USD"): string {
  return fromMinor(roundHalfUp(minor), cur).toFixed(currencyDigits(cur));
}

export function toCsv(header: readonly unknown[], rows: readonly (readonly unknown[])[]): string {
  return [header, ...rows].map((row) => `${row.map(csvCell).join(",")}\r\n`).join("");
}
