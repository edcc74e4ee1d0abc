// The unit price of an investment record. A price is never below 0: a negative one (a broker's
// file may sign it as the cash moves) is read as its size, and a warning naming the entry says so.

import { parseNumber } from "../core/money";
import { plainDecimal } from "../core/plainDecimal";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

/** The price of the text, null when it gives none. */
export function unitPrice(text: string | undefined, entry: () => string, warnings: ImportWarnings): number | null {
  const price = parseNumber(text);
  if (price === null || price >= 0) return price;
  warnings.add("amount", () => `Negative unit price "${quotedText((text ?? "").trim())}" on ${entry()} read as ${plainDecimal(-price)}`);
  return -price;
}
