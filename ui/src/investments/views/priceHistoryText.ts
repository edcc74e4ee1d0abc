// How the price history writes a stored price and its change from the next older one.

import { changePercent } from "./portfolioText";

/** Four decimals with up to two trailing zeros dropped: 185.25, 185.123, 185.1234. */
export function historyPrice(price: number): string {
  return price.toFixed(4).replace(/0{1,2}$/, "");
}

/** "+1.25%" against the next older price; empty for the oldest listed. */
export function historyChange(price: number, older: number | undefined): string {
  return older === undefined || older === 0 ? "" : changePercent(price, older, 2);
}
