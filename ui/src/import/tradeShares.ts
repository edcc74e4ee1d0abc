// The shares of a trade record. Shares a file writes but that cannot be read, or so few that they
// round to none at the six decimals the holdings keep, leave the entry unticked with a warning
// naming it, as an unreadable amount does: kept, they would move nothing or come in as a number no
// one wrote. A trade moves shares one way, given by its action: a file that signs its shares (a
// sale of "-3") means 3 shares, and is read as their size with a warning naming the entry, as the
// total and the price are. A trade that writes no shares at all buys or sells what its total pays
// at its price; one that gives no shares that way either is left unticked with a warning: booked,
// its money would move for nothing held.

import { fromMinor, parseNumber } from "../core/money";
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

/** Leaves the trade unticked, with the warning that it gives no shares: the 0 it is imported with if ticked. */
export function noShares(amounts: EntryAmounts): number {
  amounts.refuse(() => `No shares on ${amounts.entry()}: left unticked (imported as 0 if ticked)`);
  return 0;
}

/** Whether a trade's share text writes no shares: none at all, or 0. */
export const writesNoShares = (text: string | undefined): boolean => text === undefined || text.trim() === "" || parseNumber(text) === 0;

export interface PricedTrade {
  /** "buy", "sell", or another action whose amount is its shares at their price. */
  action: string;
  /** Minor units of the entry's currency, never negative. */
  amount: number;
  fee: number;
  price: number | null;
}

/** The shares a trade's total pays for at its price: a buy's commission taken off, a sale's added back, as a trade typed by hand is worked out. */
export function sharesOfTotal({ action, amount, fee, price }: PricedTrade, amounts: EntryAmounts): number {
  const gross = action === "buy" ? amount - fee : action === "sell" ? amount + fee : amount;
  const shares = price ? roundShares(fromMinor(gross, amounts.currency) / price) : 0;
  return Number.isFinite(shares) && shares > 0 ? shares : noShares(amounts);
}

/** The shares of the text, null when it gives none. */
export function tradeShares(text: string | undefined, amounts: EntryAmounts): number | null {
  const shares = keptShares(parseNumber(text), text, amounts);
  if (shares === null || shares >= 0) return shares;
  amounts.tell(() => `Negative shares "${quotedText((text ?? "").trim())}" on ${amounts.entry()} read as ${plainDecimal(-shares)}`);
  return -shares;
}
