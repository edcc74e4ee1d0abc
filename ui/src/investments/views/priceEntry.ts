// Prices typed for one date in the price dialog: the change against the held price while typing,
// and the save, which stores every typed price or, on the first one that is no price, none.

import { parseTypedDate } from "../../core/dates";
import type { Db } from "../../core/db";
import { parseTypedNumber } from "../../core/money";
import type { Holding } from "../holdings";
import { checkPriceValues, type SecurityPrice } from "../priceValues";
import { setPrice } from "../priceLookup";
import { listSecurities, securityLabel } from "../securities";
import { changePercent } from "./portfolioText";

/** Security id → the price its holdings are valued at; securities that no account holds have none. */
export function heldPrices(holdings: readonly Holding[]): Map<number, number> {
  const held = new Map<number, number>();
  for (const h of holdings) if (!held.has(h.securityId)) held.set(h.securityId, h.price);
  return held;
}

/** "+10.0%" for a typed price against the held one; empty without both. */
export function typedChange(typed: string | undefined, held: number | undefined): string {
  const price = parseTypedNumber(typed);
  if (price === null || price === 0 || held === undefined || held === 0) return "";
  return changePercent(price, held, 1);
}

/** Stores the typed prices (security id → text) on the typed date, in security id order, or none when one is no price or too large; joins the caller's change. */
export async function saveTypedPrices(db: Db, dateText: string, typed: ReadonlyMap<number, string>): Promise<void> {
  const date = parseTypedDate(dateText);
  if (date === null) throw new Error("Invalid date");
  const labels = new Map((await listSecurities(db)).map((s) => [s.id, securityLabel(s)]));
  const prices: SecurityPrice[] = [];
  for (const [securityId, text] of [...typed].sort(([a], [b]) => a - b)) {
    if (text.trim() === "") continue;
    const price = parseTypedNumber(text);
    if (price === null || price <= 0) throw new Error(`“${text}” is not a price`);
    prices.push({ securityId, price, label: labels.get(securityId) ?? "" });
  }
  await checkPriceValues(db, prices);
  for (const { securityId, price } of prices) await setPrice(db, securityId, date, price);
}
