// Positions derived from the entries through the lot engine: the open lots of a security, the
// holdings of each account valued at a date, the realized gains of a period, and each investment
// account's market value at a list of dates. Investment accounts are taken in id order; amounts are
// in the minor units of each account's own currency.

import type { Db } from "../core/db";
import { productToMinor } from "../core/decimalProduct";
import { computeLots, type Lot, type LotResult, LotReplay, loadLotInputs, type RealizedGain, replayOrder, roundShares } from "./lots";
import { priceLookup, pricesOn } from "./priceLookup";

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

/** One account's entries replayed up to a date. */
interface AccountLots {
  accountId: number;
  currency: string;
  lots: LotResult;
}

/** The accounts' reads are sent together; each account is replayed as its entries arrive. */
async function replayAccounts(db: Db, accountId: number | undefined, asOf: string): Promise<AccountLots[]> {
  const [curOf, ids] = await Promise.all([currencies(db), investmentAccountIds(db, accountId)]);
  return Promise.all(
    ids.map(async (id) => {
      const { txns, picks, method } = await loadLotInputs(db, id);
      return { accountId: id, currency: curOf.get(id) ?? "USD", lots: computeLots(txns, picks, asOf, method) };
    }),
  );
}

/**
 * Shares at a price, in minor units; null when they are worth more than an amount kept exactly (a
 * price stored before such prices were refused, or a trade's): such a price values nothing, so that
 * no figure shows "∞".
 */
function keptValue(qty: number, price: number, currency: string): number | null {
  const value = productToMinor(qty, price, currency);
  return Number.isSafeInteger(value) ? value : null;
}

function holdingsOf(replayed: readonly AccountLots[], prices: ReadonlyMap<number, number>): Holding[] {
  const holdings: Holding[] = [];
  for (const { accountId, currency, lots: result } of replayed) {
    for (const [securityId, lots] of result.open) {
      if (lots.length === 0) continue;
      const qty = roundShares(lots.reduce((s, l) => s + l.qty, 0));
      const cost = lots.reduce((s, l) => s + l.cost, 0);
      const known = prices.get(securityId) ?? 0;
      const kept = keptValue(qty, known, currency);
      const [price, value] = kept === null ? [0, 0] : [known, kept];
      holdings.push({ accountId, securityId, currency, qty, cost, price, value, gain: value - cost, lots });
    }
  }
  return holdings;
}

function gainsOf(replayed: readonly AccountLots[], from: string, to: string): AccountGain[] {
  const gains: AccountGain[] = [];
  for (const { accountId, lots } of replayed) {
    for (const piece of lots.realized) if (piece.date >= from && piece.date <= to) gains.push({ ...piece, accountId });
  }
  return gains.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** Every security with open lots, per account in id order, valued at the newest price on or before asOf. */
export async function loadHoldings(db: Db, accountId?: number, asOf = farFuture): Promise<Holding[]> {
  const [prices, replayed] = await Promise.all([pricesOn(db, asOf), replayAccounts(db, accountId, asOf)]);
  return holdingsOf(replayed, prices);
}

/** The pieces realized from `from` to `to` (both included), by sale date; lots come from all entries. */
export async function realizedGains(db: Db, from: string, to: string, accountId?: number): Promise<AccountGain[]> {
  return gainsOf(await replayAccounts(db, accountId, farFuture), from, to);
}

/** What `loadHoldings` and `realizedGains` answer for all entries, from one replay of each account. */
export async function holdingsAndGains(db: Db, from: string, to: string, accountId?: number): Promise<{ holdings: Holding[]; gains: AccountGain[] }> {
  const [prices, replayed] = await Promise.all([pricesOn(db, farFuture), replayAccounts(db, accountId, farFuture)]);
  return { holdings: holdingsOf(replayed, prices), gains: gainsOf(replayed, from, to) };
}

/**
 * Each investment account's market value at every date (in the order given): one replay per
 * account, read at each date in ascending order; the shares are not rounded before valuing.
 */
export async function holdingValuesAt(db: Db, dates: readonly string[]): Promise<Map<number, number[]>> {
  const [lookup, curOf, ids] = await Promise.all([priceLookup(db), currencies(db), investmentAccountIds(db)]);
  const ascending = dates.map((_, i) => i).sort((a, b) => (dates[a] < dates[b] ? -1 : dates[a] > dates[b] ? 1 : 0));
  const rows = await Promise.all(
    ids.map(async (id) => {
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
          value += keptValue(qty, lookup(securityId, date), currency) ?? 0;
        });
        row[i] = value;
      }
      return [id, row] as const;
    }),
  );
  return new Map(rows);
}
