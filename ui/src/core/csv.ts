// The CSV writer of every export: cells joined by ",", rows by CR LF, a cell quoted only when it
// holds a double quote, a comma or a line break. Amounts are written plain in the currency's digits.
//
// Payees, memos and security names come from bank files. A text that a spreadsheet program would
// open as a formula gets a leading apostrophe; numbers, and texts that are plain decimal numbers
// (the amount cells), are written as they are.

import { currencyDigits, fromMinor, roundHalfUp } from "./money";

const needsQuotes = /[",\r\n]/;
const formulaStart = /^[=+\-@\t\r]/;
const plainNumber = /^[+-]?\d+(?:\.\d+)?$/;

export function csvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  let text = String(value);
  if (typeof value !== "number" && formulaStart.test(text) && !plainNumber.test(text)) text = `'${text}`;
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
