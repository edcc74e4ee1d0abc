// Exchange rates entered by the user (units of the base currency per unit of a currency, from a
// date on) and FxConverter, through which every figure that crosses currencies is computed. A
// currency without any rate counts one to one and is reported in `missing`.

import { baseCurrency } from "./currencies";
import { lastIndexOnOrBefore } from "./dates";
import type { Db } from "./db";
import { currencyDigits, roundHalfUp } from "./money";

export interface FxRateRow {
  currency: string;
  date: string;
  rate: number;
}

export interface FxConverter {
  base: string;
  /** Codes looked up that have no rate at all; grows while the converter is used. */
  missing: Set<string>;
  rate(currency: string | null | undefined, date?: string): number;
  /** Minor units of the base currency. */
  toBase(minor: number, currency: string | null | undefined, date?: string): number;
  /** Minor units of `to`. */
  convert(minor: number, from: string | null | undefined, to: string | null | undefined, date?: string): number;
}

export async function setFxRate(db: Db, currency: string, date: string, rate: number): Promise<void> {
  if (!(Number.isFinite(rate) && rate > 0)) throw new Error("Exchange rate must be positive");
  await db.run("INSERT OR REPLACE INTO fx_rates (currency, date, rate) VALUES (?,?,?)", [currency.toUpperCase(), date, rate]);
}

export async function deleteFxRate(db: Db, currency: string, date: string): Promise<void> {
  await db.run("DELETE FROM fx_rates WHERE currency = ? AND date = ?", [currency, date]);
}

export function listFxRates(db: Db): Promise<FxRateRow[]> {
  return db.query<FxRateRow>("SELECT * FROM fx_rates ORDER BY currency, date DESC");
}

/** The rate of the newest entry dated on or before the date; the oldest entry's before all of them. */
function rateOn(rates: readonly FxRateRow[], date: string | undefined): number {
  const at = date === undefined ? -1 : lastIndexOnOrBefore(rates, date, (r) => r.date);
  return rates[Math.max(at, 0)].rate;
}

/** A converter over a copy of every rate; it does not see rates written after it was built. */
export async function loadFx(db: Db): Promise<FxConverter> {
  const [base, rateRows] = await Promise.all([
    baseCurrency(db),
    db.query<FxRateRow>("SELECT currency, date, rate FROM fx_rates ORDER BY currency, date"),
  ]);
  const byCurrency = new Map<string, FxRateRow[]>();
  for (const row of rateRows) {
    const rates = byCurrency.get(row.currency) ?? [];
    rates.push(row);
    byCurrency.set(row.currency, rates);
  }
  const missing = new Set<string>();
  const rate = (currency: string | null | undefined, date?: string): number => {
    if (!currency || currency === base) return 1;
    const rates = byCurrency.get(currency);
    if (!rates) {
      missing.add(currency);
      return 1;
    }
    return rateOn(rates, date);
  };
  const shift = (from: string | null | undefined, to: string | null | undefined) =>
    10 ** (currencyDigits(to) - currencyDigits(from));
  return {
    base,
    missing,
    rate,
    toBase: (minor, currency, date) =>
      currency === base ? minor : roundHalfUp(minor * rate(currency, date) * shift(currency, base)),
    convert: (minor, from, to, date) =>
      from === to ? minor : roundHalfUp((minor * rate(from, date) * shift(from, to)) / rate(to, date)),
  };
}
