// The base currency of a file (totals across accounts are shown in it) and the codes that currency
// pickers offer.

import type { Db } from "./db";
import { getMeta, setMeta } from "./meta";

export const commonCurrencies: readonly string[] = [
  "USD", "EUR", "GBP", "CAD", "AUD", "NZD", "JPY", "CHF", "SGD", "HKD", "INR",
  "CNY", "SEK", "NOK", "DKK", "ZAR", "MXN", "BRL", "BHD", "KWD", "KRW",
];

export async function baseCurrency(db: Db): Promise<string> {
  return (await getMeta(db, "base_currency")) || "USD";
}

export function setBaseCurrency(db: Db, code: string): Promise<void> {
  return setMeta(db, "base_currency", code.toUpperCase());
}
