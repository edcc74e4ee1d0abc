// The check every road that stores prices makes first (price files, quotes, history downloads, the
// price dialog): each price is weighed against the shares of its security each account holds, and
// against one share when none are held.

import type { Db } from "../core/db";
import { loadHoldings } from "./holdings";
import { keepsValue, priceLimitText } from "./priceLimit";

export interface SecurityPrice {
  securityId: number;
  price: number;
  /** The security as the refusal names it. */
  label: string;
}

/** Fails, in words, on the first price whose value for the shares held cannot be kept as money. */
export async function checkPriceValues(db: Db, prices: readonly SecurityPrice[]): Promise<void> {
  if (prices.length === 0) return;
  const held = new Map<number, { qty: number; currency: string }[]>();
  for (const h of await loadHoldings(db)) held.set(h.securityId, [...(held.get(h.securityId) ?? []), { qty: h.qty, currency: h.currency }]);
  for (const { securityId, price, label } of prices) {
    for (const { qty, currency } of held.get(securityId) ?? [{ qty: 1, currency: "USD" }]) {
      if (!keepsValue(price, qty, currency)) throw new Error(priceLimitText(label, price, qty, currency));
    }
  }
}
