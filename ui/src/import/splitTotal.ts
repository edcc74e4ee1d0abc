// A split entry's lines against its total. A file's lines do not always add up to the total
// (rounding, a line the exporting program left out); the books must hold the total, as the bank's
// statement does, so the difference becomes one more line without a category and a warning says
// so. An entry that gives no total takes the sum of its lines. The host's QIF road does the same,
// in the same words.

import { plainAmount } from "../core/money";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";
import type { ParsedTxn } from "./parsedImport";

/** The amounts' sum; null once it leaves the amounts held exactly. */
function exactSum(amounts: readonly number[]): number | null {
  let sum = 0;
  for (const amount of amounts) {
    sum += amount;
    if (!Number.isSafeInteger(sum)) return null;
  }
  return sum;
}

/** Sums beyond the amounts held exactly are left as they are: no line could carry them exactly. */
export function balanceSplits(txn: ParsedTxn, totalGiven: boolean, warnings: ImportWarnings): void {
  if (!txn.splits) return;
  const sum = exactSum(txn.splits.map((s) => s.amount));
  if (sum === null) return;
  if (!totalGiven) {
    txn.amount = sum;
    return;
  }
  const difference = txn.amount - sum;
  if (difference === 0 || !Number.isSafeInteger(difference)) return;
  txn.splits.push({ amount: difference });
  const entry = txn.payee ? quotedText(txn.payee) : "an entry";
  const amount = (minor: number) => plainAmount(minor, "USD");
  warnings.add(
    "amount",
    () => `Split lines of ${entry} on ${txn.date} add up to ${amount(sum)}, its total is ${amount(txn.amount)}: the difference, ${amount(difference)}, is left uncategorised`,
  );
}
