// The base currency of a file (totals across accounts are shown in it) and the codes that currency
// pickers offer.

import type { Db } from "./db";
import { setMeta } from "./meta";

export const commonCurrencies: readonly string[] = [
  "USD", "EUR", "GBP", "CAD", "AUD", "NZD", "JPY", "CHF", "SGD", "HKD", "INR",
  "CNY", "SEK", "NOK", "DKK", "ZAR", "MXN", "BRL", "BHD", "KWD", "KRW",
];

export async function baseCurrency(db: Db): Promise<string> {
  const row = await db.get<{ value: string | null }>("SELECT value FROM meta WHERE key = 'base_currency'");
  return row?.value || "USD";
}

export function setBaseCurrency(db: Db, code: string): Promise<void> {
  return setMeta(db, "base_currency", code.toUpperCase());
}
