// The shares of a trade record. A trade moves shares one way, given by its action: a QIF file that
// signs its shares (a sale of "-3") means 3 shares, and is read as their size with a warning naming
// the entry, as the total and the price are.

import { parseNumber } from "../core/money";
import { plainDecimal } from "../core/plainDecimal";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

/** The shares of the text, null when it gives none. */
export function tradeShares(text: string | undefined, entry: () => string, warnings: ImportWarnings): number | null {
  const shares = parseNumber(text);
  if (shares === null || shares >= 0) return shares;
  warnings.add("amount", () => `Negative shares "${quotedText((text ?? "").trim())}" on ${entry()} read as ${plainDecimal(-shares)}`);
  return -shares;
}
