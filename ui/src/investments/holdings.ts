// Positions derived from the entries through the lot engine: the open lots of a security, the
// holdings of each account valued at a date, the realized gains of a period, and each investment
// account's market value at a list of dates. Investment accounts are taken in id order; amounts are
// in the minor units of each account's own currency.

import type { Db } from "../core/db";
import { toMinor } from "../core/money";
import { computeLots, type Lot, LotReplay, loadLotInputs, type RealizedGain, replayOrder, roundShares } from "./lots";
import { priceLookup } from "./priceLookup";

export interface Holding {
  accountId: number;
  securityId: number;
  currency: string;
  qty: number;
  cost: number;
  price: number;
  value: number;
  gain: number;
  lots: Lot[];
}

export interface AccountGain extends RealizedGain {
  accountId: number;
}

const farFuture = "9999-12-31";

/** The given account alone (whatever its type), else every investment account in id order. */
export async function investmentAccountIds(db: Db, accountId?: number): Promise<number[]> {
  if (accountId !== undefined) return [accountId];
  return (await db.query<{ id: number }>("SELECT id FROM accounts WHERE type = 'investment' ORDER BY id")).map((r) => r.id);
}

async function currencies(db: Db): Promise<Map<number, string>> {
  return new Map((await db.query<{ id: number; currency: string }>("SELECT id, currency FROM accounts")).map((r) => [r.id, r.currency]));
}

export async function openLots(db: Db, accountId: number, securityId: number, asOf = farFuture): Promise<Lot[]> {
  const { txns, picks, method } = await loadLotInputs(db, accountId);
  return computeLots(txns, picks, asOf, method).open.get(securityId) ?? [];
}

/** Every security with open lots, per account in id order, valued at the newest price on or before asOf. */
export async function loadHoldings(db: Db, accountId?: number, asOf = farFuture): Promise<Holding[]> {
  const lookup = await priceLookup(db);
  const curOf = await currencies(db);
  const holdings: Holding[] = [];
  for (const id of await investmentAccountIds(db, accountId)) {
    const currency = curOf.get(id) ?? "USD";
    const { txns, picks, method } = await loadLotInputs(db, id);
    for (const [securityId, lots] of computeLots(txns, picks, asOf, method).open) {
      if (lots.length === 0) continue;
      const qty = roundShares(lots.reduce((s, l) => s + l.qty, 0));
      const cost = lots.reduce((s, l) => s + l.cost, 0);
      const price = lookup(securityId, asOf);
      const value = toMinor(qty * price, currency);
      holdings.push({ accountId: id, securityId, currency, qty, cost, price, value, gain: value - cost, lots });
    }
  }
  return holdings;
}

/** The pieces realized from `from` to `to` (both included), by sale date; lots come from all entries. */
export async function realizedGains(db: Db, from: string, to: string, accountId?: number): Promise<AccountGain[]> {
  const gains: AccountGain[] = [];
  for (const id of await investmentAccountIds(db, accountId)) {
    const { txns, picks, method } = await loadLotInputs(db, id);
    for (const piece of computeLots(txns, picks, farFuture, method).realized) {
      if (piece.date >= from && piece.date <= to) gains.push({ ...piece, accountId: id });
    }
  }
  return gains.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/**
 * Each investment account's market value at every date (in the order given): one replay per
 * account, read at each date in ascending order; the shares are not rounded before valuing.
 */
export async function holdingValuesAt(db: Db, dates: readonly string[]): Promise<Map<number, number[]>> {
  const lookup = await priceLookup(db);
  const curOf = await currencies(db);
  const ascending = dates.map((_, i) => i).sort((a, b) => (dates[a] < dates[b] ? -1 : dates[a] > dates[b] ? 1 : 0));
  const values = new Map<number, number[]>();
  for (const id of await investmentAccountIds(db)) {
    const currency = curOf.get(id) ?? "USD";
    const { txns, picks, method } = await loadLotInputs(db, id);
    const entries = replayOrder(txns);
    const replay = new LotReplay(picks, method);
    const row: number[] = new Array(dates.length);
    let next = 0;
    for (const i of ascending) {
      const date = dates[i];
      while (next < entries.length && entries[next].date <= date) replay.apply(entries[next++]);
      let value = 0;
      replay.forEachOpenQty((securityId, qty) => {
        value += toMinor(qty * lookup(securityId, date), currency);
      });
      row[i] = value;
    }
    values.set(id, row);
  }
  return values;
}
