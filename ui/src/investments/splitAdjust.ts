// A trade's price is what one share cost on the trade's day. After a split of ratio r one old share
// is r new ones, so a trade price taken to value shares on a later date is divided by every split
// between the two. Stored prices are the quotes of their own day and stand as they are.

import type { Db } from "../core/db";

/** A split of a security: its entry's id and date, and the new shares per old share. */
export interface SplitStep {
  id: number;
  date: string;
  ratio: number;
}

/** Where a trade price comes from: its entry's date and id. */
export interface TradeAt {
  date: string;
  id: number;
}

// A ratio of 0 or less leaves no shares to value; dividing by it would only make a price infinite.
const splitsSql = "SELECT id, security_id, date, qty FROM inv_txns WHERE action = 'split' AND qty > 0 ORDER BY security_id, date, id";

/**
 * The splits of every security in date order. One split of a day per security: the same split
 * entered in two accounts holding the security happens once, and the last entered counts.
 */
export async function loadSplits(db: Db): Promise<Map<number, SplitStep[]>> {
  const splits = new Map<number, SplitStep[]>();
  for (const row of await db.query<{ id: number; security_id: number; date: string; qty: number }>(splitsSql)) {
    let steps = splits.get(row.security_id);
    if (!steps) splits.set(row.security_id, (steps = []));
    const step = { id: row.id, date: row.date, ratio: row.qty };
    if (steps.length > 0 && steps[steps.length - 1].date === row.date) steps[steps.length - 1] = step;
    else steps.push(step);
  }
  return splits;
}

/**
 * The trade's price in shares of `asOf`: divided by the ratio of every split after the trade (in
 * the lot engine's order: date, then entry id) and on or before `asOf`.
 */
export function splitAdjusted(price: number, trade: TradeAt, splits: readonly SplitStep[] | undefined, asOf: string): number {
  let adjusted = price;
  for (const s of splits ?? []) {
    if (s.date > asOf) break;
    if (s.date > trade.date || (s.date === trade.date && s.id > trade.id)) adjusted /= s.ratio;
  }
  return adjusted;
}
