// A price is kept only when the shares held at it are worth an amount the books keep exactly: past
// the largest amount (90,071,992,547,409.91 in dollars) sums go wrong, and past a double's range
// every view would show "$∞".

import { productToMinor } from "../core/decimalProduct";
import { largestAmount } from "../core/money";
import { countText } from "../kit/countText";

/** Whether the shares (one at least) at the price are worth an amount kept exactly in the currency. */
export function keepsValue(price: number, shares: number, currency = "USD"): boolean {
  return Number.isSafeInteger(productToMinor(Math.max(Math.abs(shares), 1), price, currency));
}

/** The words refusing a price of the security whose value for the shares cannot be kept. */
export function priceLimitText(security: string, price: number, shares: number, currency = "USD"): string {
  const held = shares > 1 ? `the ${countText(shares, "share", "shares")} held` : "one share";
  return `The price ${price} of ${security} is too large: ${held} would be worth more than the largest amount kept (${largestAmount(currency)})`;
}
