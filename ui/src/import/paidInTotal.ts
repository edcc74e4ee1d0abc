// Income and a return of capital pay money in: a file or store that signs their total below 0
// means its size, as it does for the direction of a trade, and that total is read so with a
// warning naming the entry, never booked as money in without a word.

import { plainAmount } from "../core/money";
import { type EntryAmounts, quotedText } from "./importAmount";

/** The size of the signed total in minor units, told when it was below 0; `written` is the total as the file gives it. */
export function paidInTotal(signed: number, written: string, amounts: EntryAmounts): number {
  if (signed >= 0) return signed;
  amounts.tell(() => `Negative total "${quotedText(written.trim())}" on ${amounts.entry()} read as ${plainAmount(-signed, amounts.currency)}`);
  return -signed;
}
