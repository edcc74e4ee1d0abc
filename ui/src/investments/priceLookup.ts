// What a security was worth on a date: the newest price on or before it, from the stored prices
// merged with the prices of the user's own buys, sells and reinvestments (every account's, only
// those above zero). On one date a stored price wins over trade prices, and of several trades the
// latest entered wins. Whichever it is, a price taken for a later date is adjusted by the splits in
// between: every valuation of shares goes through here.

import { lastIndexOnOrBefore } from "../core/dates";
import type { Db } from "../core/db";
import { type DatedPrice, loadSplits, splitAdjusted } from "./splitAdjust";

export type PriceLookup = (securityId: number, date: string) => number;

/** Stores the price of one day (security, date, price), replacing the day's earlier one. */
export const setPriceSql = "INSERT OR REPLACE INTO prices (security_id, date, price) VALUES (?,?,?)";

export async function setPrice(db: Db, securityId: number, date: string, price: number): Promise<void> {
  await db.run(setPriceSql, [securityId, date, price]);
}

// Stored prices and trade prices, with what decides between prices of one security and date: a
// stored one, else the trade entered last (`trade`, the entry's id; null for a stored price).
const priceSources = [
  "  SELECT security_id, date, price, 1 AS stored, NULL AS trade FROM prices",
  "  UNION ALL SELECT security_id, date, price, 0, id FROM inv_txns WHERE price > 0 AND action IN ('buy','sell','reinv')",
];

const pricesSql = ["SELECT security_id, date, price, trade FROM (", ...priceSources, ") ORDER BY security_id, date, stored, trade"].join("\n");

const newestSql = [
  "SELECT security_id, date, price, trade FROM (",
  "SELECT security_id, date, price, trade, ROW_NUMBER() OVER (PARTITION BY security_id ORDER BY date DESC, stored DESC, trade DESC) AS newest FROM (",
  ...priceSources,
  ") WHERE date <= ?) WHERE newest = 1",
].join("\n");

interface PriceRow extends DatedPrice {
  security_id: number;
}

/** Reads every price once; the lookup answers from that copy (0 when nothing is known by the date). */
export async function priceLookup(db: Db): Promise<PriceLookup> {
  const [rows, splits] = await Promise.all([db.query<PriceRow>(pricesSql), loadSplits(db)]);
  const series = new Map<number, PriceRow[]>();
  for (const row of rows) {
    const known = series.get(row.security_id);
    if (known) known.push(row);
    else series.set(row.security_id, [row]);
  }
  return (securityId, date) => {
    const known = series.get(securityId) ?? [];
    const at = lastIndexOnOrBefore(known, date, (p) => p.date);
    return at < 0 ? 0 : splitAdjusted(known[at], splits.get(securityId), date);
  };
}

/**
 * What the lookup answers on one date for every security that has a price by then, read as one
 * row per security: valuing at one date needs no copy of every price.
 */
export async function pricesOn(db: Db, date: string): Promise<Map<number, number>> {
  const [rows, splits] = await Promise.all([db.query<PriceRow>(newestSql, [date]), loadSplits(db)]);
  return new Map(rows.map((r) => [r.security_id, splitAdjusted(r, splits.get(r.security_id), date)]));
}
