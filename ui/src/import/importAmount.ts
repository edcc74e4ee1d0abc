// An amount that a file gives for an entry: read as parseMoney reads it, and told in a warning
// naming the entry when it cannot be read (it counts as 0) or when its commas group no thousands
// (it stands as read). The host's QIF road warns in the same words.

import { plainAmount, readMoney } from "../core/money";
import type { ImportWarnings } from "./importWarnings";

/** Longest part of a file's text that a warning quotes, in characters. */
const quoted = 40;

export function quotedText(text: string): string {
  const characters = Array.from(text.slice(0, 2 * quoted));
  return characters.length > quoted ? `${characters.slice(0, quoted).join("")}\u2026` : characters.join("");
}

/** "2024-01-05 (Acme)": the entry as a warning names it. */
export function entryName(date: string, payee: string | undefined): string {
  return payee ? `${date} (${quotedText(payee)})` : date;
}

/** Minor units of the text; an absent or blank text is 0 without a warning. */
export function importAmount(text: string | undefined, entry: () => string, warnings: ImportWarnings, currency = "USD"): number {
  if (text === undefined || text.trim() === "") return 0;
  const { minor, looseCommas } = readMoney(text, currency);
  if (minor === null) warnings.add("amount", () => `Unreadable amount "${quotedText(text.trim())}" on ${entry()}: imported as 0`);
  else if (looseCommas) warnings.add("amount", () => looseCommasWarning(text, entry(), minor, currency));
  return minor ?? 0;
}

/** The warning for an amount read with commas that group no thousands. */
export function looseCommasWarning(text: string, entry: string, minor: number, currency: string): string {
  return `Amount "${quotedText(text.trim())}" on ${entry} read as ${plainAmount(minor, currency)}`;
}
