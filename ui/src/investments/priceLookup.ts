// What a security was worth on a date: the newest price on or before it, from the stored prices
// merged with the prices of the user's own buys, sells and reinvestments (every account's, only
// those above zero). On one date a stored price wins over trade prices, and of several trades the
// latest entered wins. A trade price taken for a later date is adjusted by the splits in between.

import { lastIndexOnOrBefore } from "../core/dates";
import type { Db } from "../core/db";
import { loadSplits, splitAdjusted } from "./splitAdjust";

export type PriceLookup = (securityId: number, date: string) => number;

/** Stores the price of one day (security, date, price), replacing the day's earlier one. */
export const setPriceSql = "INSERT OR REPLACE INTO prices (security_id, date, price) VALUES (?,?,?)";

export async function setPrice(db: Db, securityId: number, date: string, price: number): Promise<void> {
  await db.run(setPriceSql, [securityId, date, price]);
}

// Stored prices and trade prices, with what decides between prices of one security and date: a
// stored one, else the trade entered last (`seq`, the entry's id; 0 for a stored price).
const priceSources = [
  "  SELECT security_id, date, price, 1 AS stored, 0 AS seq FROM prices",
  "  UNION ALL SELECT security_id, date, price, 0, id FROM inv_txns WHERE price > 0 AND action IN ('buy','sell','reinv')",
];

const pricesSql = ["SELECT security_id, date, price, seq FROM (", ...priceSources, ") ORDER BY security_id, date, stored, seq"].join("\n");

const newestSql = [
  "SELECT security_id, date, price, seq FROM (",
  "SELECT security_id, date, price, seq, ROW_NUMBER() OVER (PARTITION BY security_id ORDER BY date DESC, stored DESC, seq DESC) AS newest FROM (",
  ...priceSources,
  ") WHERE date <= ?) WHERE newest = 1",
].join("\n");

interface PriceRow {
  security_id: number;
  date: string;
  price: number;
  seq: number;
}

interface PriceSeries {
  dates: string[];
  prices: number[];
  trades: number[];
}

/** Reads every price once; the lookup answers from that copy (0 when nothing is known by the date). */
export async function priceLookup(db: Db): Promise<PriceLookup> {
  const [rows, splits] = await Promise.all([db.query<PriceRow>(pricesSql), loadSplits(db)]);
  const series = new Map<number, PriceSeries>();
  for (const row of rows) {
    let s = series.get(row.security_id);
    if (!s) {
      s = { dates: [], prices: [], trades: [] };
      series.set(row.security_id, s);
    }
    s.dates.push(row.date);
    s.prices.push(row.price);
    s.trades.push(row.seq);
  }
  return (securityId, date) => {
    const s = series.get(securityId);
    if (!s) return 0;
    const at = lastIndexOnOrBefore(s.dates, date, (d) => d);
    if (at < 0) return 0;
    const trade = s.trades[at];
    return trade === 0 ? s.prices[at] : splitAdjusted(s.prices[at], { date: s.dates[at], id: trade }, splits.get(securityId), date);
  };
}

/**
 * What the lookup answers on one date for every security that has a price by then, read as one
 * row per security: valuing at one date needs no copy of every price.
 */
export async function pricesOn(db: Db, date: string): Promise<Map<number, number>> {
  const [rows, splits] = await Promise.all([db.query<PriceRow>(newestSql, [date]), loadSplits(db)]);
  return new Map(
    rows.map((r) => [r.security_id, r.seq === 0 ? r.price : splitAdjusted(r.price, { date: r.date, id: r.seq }, splits.get(r.security_id), date)]),
  );
}
