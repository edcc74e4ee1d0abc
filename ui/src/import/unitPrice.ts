// The unit price of an investment record, or a price a file gives a security. A price is never below
// 0: a negative one (a broker's file may sign it as the cash moves) is read as its size, and a
// warning naming the entry says so. A price at which the entry's shares (one at least) would be
// worth more than the largest amount the books keep is no price: it is left out, with a warning,
// and the trade's price is then worked out from its total as for a trade that gives none.

import { largestAmount, parseNumber } from "../core/money";
import { plainDecimal } from "../core/plainDecimal";
import { countText } from "../kit/countText";
import { keepsValue } from "../investments/priceLimit";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

/** The price of the text for the entry's shares, null when it gives none or one too large to keep. */
export function unitPrice(text: string | undefined, entry: () => string, warnings: ImportWarnings, currency = "USD", shares = 1): number | null {
  const read = parseNumber(text);
  if (read === null) return null;
  const written = () => quotedText((text ?? "").trim());
  if (!keepsValue(read, shares, currency)) {
    const held = Math.abs(shares) > 1 ? countText(Math.abs(shares), "share", "shares") : "one share";
    warnings.add("amount", () => `Unit price "${written()}" on ${entry()} left out: ${held} would be worth more than the largest amount kept (${largestAmount(currency)})`);
    return null;
  }
  if (read >= 0) return read;
  warnings.add("amount", () => `Negative unit price "${written()}" on ${entry()} read as ${plainDecimal(-read)}`);
  return -read;
}
