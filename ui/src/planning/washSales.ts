// The wash-sale estimate: a loss sale is a possible wash sale when the same security was bought (or
// reinvested into) within 30 days before or after it, in any account of this file. Each replacement
// share covers one loss share only, earlier losses first, and the lots that a sale itself consumed
// never count as its replacement. Shares are counted as of the sale, through the splits between a
// purchase and the sale, as prices are. An estimate for review: the disallowed loss is not carried
// into the replacement shares' basis.

import { addDays } from "../core/dates";
import type { Db } from "../core/db";
import { roundHalfUp } from "../core/money";
import type { AccountGain } from "../investments/holdings";
import { roundShares, shareEpsilon } from "../investments/lots";
import { loadSplits, sharesPerShare } from "../investments/splitAdjust";

/** Days on either side of a sale in which a purchase replaces the shares sold. */
export const washWindowDays = 30;

export interface WashSale {
  /** The disallowed loss in the account's currency (may round to 0). */
  disallowed: number;
}

interface Purchase {
  id: number;
  date: string;
  day: number;
  /** In the shares of the purchase's own date. */
  left: number;
}

/** Days since 1970-01-01 of a "YYYY-MM-DD" date, read without a parse of its own per call. */
const dayNumber = (date: string) => Date.UTC(Number(date.slice(0, 4)), Number(date.slice(5, 7)) - 1, Number(date.slice(8, 10))) / 86_400_000;

/** The purchases of from − 30 days to to + 30 days, by security, in date and id order, dates as day numbers. */
async function replacementPool(db: Db, from: string, to: string): Promise<Map<number, Purchase[]>> {
  const rows = await db.query<{ id: number; security_id: number; date: string; qty: number }>(
    "SELECT id, security_id, date, qty FROM inv_txns WHERE action IN ('buy','reinv') AND qty > 0 AND date >= ? AND date <= ? ORDER BY date, id",
    [addDays(from, -washWindowDays), addDays(to, washWindowDays)],
  );
  const pool = new Map<number, Purchase[]>();
  for (const r of rows) {
    const list = pool.get(r.security_id) ?? [];
    list.push({ id: r.id, date: r.date, day: dayNumber(r.date), left: r.qty });
    pool.set(r.security_id, list);
  }
  return pool;
}

/**
 * The possible wash sales among the realized pieces (in sale date order), by index into `pieces`.
 * Reads the purchases only when some piece is a loss.
 */
export async function washSales(db: Db, pieces: readonly AccountGain[], from: string, to: string): Promise<Map<number, WashSale>> {
  const found = new Map<number, WashSale>();
  if (!pieces.some((p) => p.gain < 0)) return found;
  const [pool, splits] = await Promise.all([replacementPool(db, from, to), loadSplits(db)]);
  const consumed = new Map<number, Set<number>>();
  for (const p of pieces) {
    const lots = consumed.get(p.sellId) ?? new Set<number>();
    lots.add(p.lotId);
    consumed.set(p.sellId, lots);
  }
  const first = new Map<number, number>();
  pieces.forEach((p, index) => {
    if (p.gain >= 0) return;
    const own = consumed.get(p.sellId) as Set<number>;
    const sold = dayNumber(p.date);
    const sale = { date: p.date, id: p.sellId };
    let unmatched = p.qty;
    let matched = 0;
    const buys = pool.get(p.securityId) ?? [];
    // Sales come in date order, so purchases before one loss's window lie before every later one's.
    let at = first.get(p.securityId) ?? 0;
    while (at < buys.length && buys[at].day < sold - washWindowDays) at++;
    first.set(p.securityId, at);
    for (; at < buys.length; at++) {
      const buy = buys[at];
      if (unmatched <= shareEpsilon || buy.day > sold + washWindowDays) break;
      if (buy.left <= shareEpsilon || own.has(buy.id)) continue;
      const perShare = sharesPerShare(splits.get(p.securityId), buy, sale);
      const take = Math.min(unmatched, buy.left * perShare);
      unmatched = roundShares(unmatched - take);
      buy.left = roundShares(buy.left - take / perShare);
      matched += take;
    }
    if (matched > shareEpsilon) found.set(index, { disallowed: roundHalfUp((-p.gain * matched) / p.qty) });
  });
  return found;
}
