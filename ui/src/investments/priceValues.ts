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

/** For each price, the words refusing it, or null when the shares held at it are worth an amount kept. */
export async function priceValueRefusals(db: Db, prices: readonly SecurityPrice[]): Promise<(string | null)[]> {
  if (prices.length === 0) return [];
  const held = new Map<number, { qty: number; currency: string }[]>();
  for (const h of await loadHoldings(db)) held.set(h.securityId, [...(held.get(h.securityId) ?? []), { qty: h.qty, currency: h.currency }]);
  return prices.map(({ securityId, price, label }) => {
    const over = (held.get(securityId) ?? [{ qty: 1, currency: "USD" }]).find(({ qty, currency }) => !keepsValue(price, qty, currency));
    return over ? priceLimitText(label, price, over.qty, over.currency) : null;
  });
}

/** Fails, in words, on the first price whose value for the shares held cannot be kept as money. */
export async function checkPriceValues(db: Db, prices: readonly SecurityPrice[]): Promise<void> {
  const refusal = (await priceValueRefusals(db, prices)).find((r) => r !== null);
  if (refusal) throw new Error(refusal);
}
