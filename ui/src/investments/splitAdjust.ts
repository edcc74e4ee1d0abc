// A price is what one share was worth on its day. After a split of ratio r one old share is r new
// ones, so a price taken to value shares on a later date is divided by every split between the two.
// This holds for stored quotes and trade prices alike; the stored rows themselves stay as entered.

import type { Db } from "../core/db";

/** A split of a security: its entry's id and date, and the new shares per old share. */
export interface SplitStep {
  id: number;
  date: string;
  ratio: number;
}

/**
 * A known price: its day, and for a trade price its entry's id. A stored quote (`trade` null) is
 * the day's close, in the shares of the end of its day: a split of the same day is already in it.
 */
export interface DatedPrice {
  date: string;
  price: number;
  trade: number | null;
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
 * The price in shares of `asOf`: divided by the ratio of every split after it and on or before
 * `asOf`. A trade is placed among its day's entries by the lot engine's order (date, then id).
 */
export function splitAdjusted(known: DatedPrice, splits: readonly SplitStep[] | undefined, asOf: string): number {
  let adjusted = known.price;
  for (const s of splits ?? []) {
    if (s.date > asOf) break;
    if (s.date > known.date || (s.date === known.date && known.trade !== null && s.id > known.trade)) adjusted /= s.ratio;
  }
  return adjusted;
}

/** An entry's place in the lot engine's order: its date, then its id. */
export interface EntryPlace {
  date: string;
  id: number;
}

const before = (a: EntryPlace, b: EntryPlace) => a.date < b.date || (a.date === b.date && a.id < b.id);

/**
 * Shares at `to` per share held at `from`: the product of the ratios of the splits between the two
 * entries (after the earlier, up to the later), inverted when `to` comes first.
 */
export function sharesPerShare(splits: readonly SplitStep[] | undefined, from: EntryPlace, to: EntryPlace): number {
  const [first, last] = before(to, from) ? [to, from] : [from, to];
  let ratio = 1;
  for (const s of splits ?? []) {
    if (!before(s, last)) break;
    if (before(first, s)) ratio *= s.ratio;
  }
  return first === from ? ratio : 1 / ratio;
}
