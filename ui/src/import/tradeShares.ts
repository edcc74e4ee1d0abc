// The shares of a trade record. Shares a file writes but that cannot be read, or so few that they
// round to none at the six decimals the holdings keep, leave the entry unticked with a warning
// naming it, as an unreadable amount does: kept, they would move nothing or come in as a number no
// one wrote. A trade moves shares one way, given by its action: a file that signs its shares (a
// sale of "-3") means 3 shares, and is read as their size with a warning naming the entry, as the
// total and the price are.

import { parseNumber } from "../core/money";
import { plainDecimal } from "../core/plainDecimal";
import { roundShares } from "../investments/lots";
import { type EntryAmounts, quotedText } from "./importAmount";

/** The shares as read from their written text: null when none are written or they cannot be read; 0 when they round to none. */
export function keptShares(read: number | null, text: string | undefined, amounts: EntryAmounts): number | null {
  if (text === undefined || text.trim() === "") return null;
  const written = () => quotedText(text.trim());
  if (read === null) {
    amounts.refuse(() => `Unreadable shares "${written()}" on ${amounts.entry()}: left unticked (imported as 0 if ticked)`);
    return null;
  }
  if (read === 0 || roundShares(read) !== 0) return read;
  amounts.refuse(() => `Shares "${written()}" on ${amounts.entry()} round to 0 (6 decimals kept): left unticked (imported as 0 if ticked)`);
  return 0;
}

/** The shares of the text, null when it gives none. */
export function tradeShares(text: string | undefined, amounts: EntryAmounts): number | null {
  const shares = keptShares(parseNumber(text), text, amounts);
  if (shares === null || shares >= 0) return shares;
  amounts.tell(() => `Negative shares "${quotedText((text ?? "").trim())}" on ${amounts.entry()} read as ${plainDecimal(-shares)}`);
  return -shares;
}
