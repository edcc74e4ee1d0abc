// How the price history writes a stored price and its change from the next older one.

import { changePercent } from "./portfolioText";

const twoToFour = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 4 });

/** Four decimals with up to two trailing zeros dropped, thousands grouped as the other prices: 185.25, 185.123, 2,695.1234. */
export function historyPrice(price: number): string {
  return twoToFour.format(price);
}

/** "+1.25%" against the next older price; empty for the oldest listed. */
export function historyChange(price: number, older: number | undefined): string {
  return older === undefined || older === 0 ? "" : changePercent(price, older, 2);
}
