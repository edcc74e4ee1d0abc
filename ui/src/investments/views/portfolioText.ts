// How the investment screens write shares, prices, percentages and the count of accounts. Amounts
// are written by `Money` and `formatAmount` in their own currency; these are the numbers that carry
// no currency digits.

import { fromMinor } from "../../core/money";
import { countText } from "../../kit/countText";
import type { Lot } from "../lots";

const shares = new Intl.NumberFormat("en-US", { maximumFractionDigits: 4 });
const twoDecimals = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** Grouped thousands, at most four fraction digits ("1,234.5", "0.3333"). */
export function formatShares(n: number): string {
  return shares.format(n);
}

/** A price or a cost per share, grouped, with two decimals. */
export function formatPrice(n: number): string {
  return twoDecimals.format(n);
}

/** A lot's cost per share in its currency's units; 0 for a lot of no shares. */
export function costPerShare(lot: Pick<Lot, "qty" | "cost">, cur: string): number {
  return lot.qty === 0 ? 0 : fromMinor(lot.cost, cur) / lot.qty;
}

/** Under the portfolio of every investment account: how many there are. */
export function allAccountsText(count: number): string {
  const accounts = countText(count, "investment account", "investment accounts");
  return count === 1 ? accounts : `All ${accounts}`;
}

/** A ratio as a percentage with the given decimals; never "-0.0%". */
export function percentText(ratio: number, decimals: number): string {
  const scale = 10 ** decimals;
  return `${(Math.round(ratio * 100 * scale) / scale + 0).toFixed(decimals)}%`;
}

/** "12.5%" of gain over cost, or "—" without a cost. */
export function gainPercent(gain: number, cost: number): string {
  return cost === 0 ? "—" : percentText(gain / cost, 1);
}

/** "+10.0%" or "-10.0%": the change from `from` to `to`, a plus sign when it did not fall. */
export function changePercent(to: number, from: number, decimals: number): string {
  return `${to >= from ? "+" : ""}${percentText((to - from) / from, decimals)}`;
}
