// The lot engine: replays one account's investment entries into open tax lots and realized gains
// (first in, first out after any specific-lot picks, or average cost). Nothing of it is stored:
// every caller rebuilds the lots from the entries. It validates nothing and never fails on data.
//
// Money shared over pieces adds up: the last piece of a sale takes what is left of its proceeds, a
// lot that empties gives up all of its remaining cost, a sale at average cost that empties every lot
// books all of the open cost, and a return of capital lowers each lot's basis to zero at most, the
// rest of that lot's share being realized.
//
// A security's lots live in one array with a head: first in, first out takes from the head, so a
// sale costs the lots it touches, not every lot the security ever had.

import type { Db } from "../core/db";
import { roundHalfUp as round } from "../core/money";
import { isLongTerm } from "../core/dates";

/** A share quantity, or the unmatched rest of a sale, at or below this counts as none. */
export const shareEpsilon = 1e-9;

export function roundShares(x: number): number {
  return Math.round(x * 1_000_000) / 1_000_000;
}

export type CostBasisMethod = "fifo" | "average";

/** One `inv_txns` row. */
export interface InvTxnRow {
  id: number;
  account_id: number;
  date: string;
  action: string;
  security_id: number;
  qty: number;
  price: number;
  amount: number;
  fee: number;
  category_id: number | null;
  memo: string | null;
  fitid: string | null;
  import_fp: string | null;
  import_batch: string | null;
}

/** What the engine reads of an entry. */
export type LotTxn = Pick<InvTxnRow, "id" | "date" | "action" | "security_id" | "qty" | "amount">;

export interface Lot {
  /** The entry that opened the lot. */
  id: number;
  securityId: number;
  date: string;
  qty: number;
  /** Remaining cost basis in minor units. */
  cost: number;
}

export interface RealizedGain {
  sellId: number;
  lotId: number;
  securityId: number;
  date: string;
  acquired: string;
  qty: number;
  proceeds: number;
  cost: number;
  gain: number;
  longTerm: boolean;
  note?: string;
}

export interface LotPick {
  lotId: number;
  qty: number;
}

export interface LotResult {
  /** Per security, in the order of its first entry: the open lots in the order they were opened. */
  open: Map<number, Lot[]>;
  realized: RealizedGain[];
}

export interface LotInputs {
  /** Every entry of the account, with the columns the engine reads. */
  txns: LotTxn[];
  picks: Map<number, LotPick[]>;
  method: CostBasisMethod;
}

export const returnOfCapitalNote = "Return of capital in excess of basis";

const noPicks: readonly LotPick[] = [];

/** The lots of one security: those before `head` are gone; past it, lots of no shares only when `dust`. */
class SecurityLots {
  lots: Lot[] = [];
  head = 0;
  dust = false;
  readonly byId = new Map<number, Lot>();

  live(): Lot[] {
    return this.lots.slice(this.head);
  }

  add(lot: Lot): void {
    this.lots.push(lot);
    this.byId.set(lot.id, lot);
    if (lot.qty <= shareEpsilon) this.dust = true;
  }

  sumQty(): number {
    let total = 0;
    for (let i = this.head; i < this.lots.length; i++) total += this.lots[i].qty;
    return total;
  }

  sumCost(): number {
    let total = 0;
    for (let i = this.head; i < this.lots.length; i++) total += this.lots[i].cost;
    return total;
  }

  /** Drops every lot of no shares. */
  sweep(): void {
    while (this.head < this.lots.length && this.lots[this.head].qty <= shareEpsilon) this.head++;
    if (!this.dust) return;
    this.lots = this.lots.slice(this.head).filter((lot) => lot.qty > shareEpsilon);
    this.head = 0;
    this.dust = false;
  }
}

/** The entries the engine replays up to asOf, by date and, on one date, by id. */
export function replayOrder<T extends LotTxn>(txns: readonly T[], asOf = "9999-12-31"): T[] {
  return txns
    .filter((t) => t.date <= asOf)
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id));
}

/** The engine's state while it replays entries in order; `apply` takes them one at a time. */
export class LotReplay {
  readonly realized: RealizedGain[] = [];
  private readonly securities = new Map<number, SecurityLots>();

  constructor(
    private readonly picks: ReadonlyMap<number, readonly LotPick[]>,
    private readonly method: CostBasisMethod,
  ) {}

  apply(t: LotTxn): void {
    let s = this.securities.get(t.security_id);
    if (!s) {
      s = new SecurityLots();
      this.securities.set(t.security_id, s);
    }
    switch (t.action) {
      case "buy":
      case "reinv":
      case "shrsin":
        s.add({ id: t.id, securityId: t.security_id, date: t.date, qty: t.qty, cost: t.amount });
        break;
      case "sell":
      case "shrsout":
        this.dispose(s, t);
        break;
      case "split":
        for (const lot of s.live()) {
          lot.qty = roundShares(lot.qty * t.qty);
          if (lot.qty <= shareEpsilon) s.dust = true;
        }
        break;
      case "retcap":
        returnCapital(s.live(), t, this.realized);
        break;
    }
  }

  /** The open lots per security (a security whose lots are all gone keeps an empty list). */
  open(): Map<number, Lot[]> {
    const open = new Map<number, Lot[]>();
    for (const [id, s] of this.securities) open.set(id, s.live());
    return open;
  }

  /** Calls back with each security's open shares, summed in lot order without rounding. */
  forEachOpenQty(fn: (securityId: number, qty: number) => void): void {
    for (const [id, s] of this.securities) fn(id, s.sumQty());
  }

  private dispose(s: SecurityLots, t: LotTxn): void {
    const sale = t.action === "sell";
    const openQty = this.method === "average" ? s.sumQty() : 0;
    const average = this.method === "average" && openQty > shareEpsilon;
    const openCost = average ? s.sumCost() : 0;
    let remaining = t.qty;
    let removed = 0;
    let booked = 0;
    const firstPiece = this.realized.length;

    const take = (lot: Lot, asked: number): number => {
      const want = Math.min(asked, lot.qty);
      if (want <= shareEpsilon) return 0;
      const qtyAfter = roundShares(lot.qty - want);
      const costOut = average
        ? round((openCost * want) / openQty)
        : qtyAfter <= shareEpsilon
          ? lot.cost
          : round((lot.cost * want) / lot.qty);
      if (sale) {
        const last = roundShares(remaining - want) <= shareEpsilon;
        const proceeds = last ? t.amount - booked : round((t.amount * want) / t.qty);
        booked += proceeds;
        this.realized.push(realizedPiece(t, lot, want, proceeds, costOut));
      }
      lot.qty = qtyAfter;
      lot.cost -= costOut;
      removed += costOut;
      return want;
    };

    if (!average) {
      for (const pick of this.picks.get(t.id) ?? noPicks) {
        const lot = s.byId.get(pick.lotId);
        if (!lot) continue;
        const taken = take(lot, Math.min(pick.qty, remaining));
        remaining = roundShares(remaining - taken);
        if (taken > 0 && lot.qty <= shareEpsilon) s.dust = true;
      }
    }
    for (let i = s.head; i < s.lots.length && remaining > shareEpsilon; i++) {
      remaining = roundShares(remaining - take(s.lots[i], remaining));
    }
    s.sweep();
    if (!average) return;
    const left = openCost - removed;
    if (s.head < s.lots.length) spreadCost(s.live(), left);
    else if (this.realized.length > firstPiece && left !== 0) {
      const piece = this.realized[this.realized.length - 1];
      piece.cost += left;
      piece.gain -= left;
    }
  }
}

/** What a sale (or a return of capital) realizes from one lot. */
export function realizedPiece(t: LotTxn, lot: Lot, qty: number, proceeds: number, cost: number, note?: string): RealizedGain {
  return {
    sellId: t.id,
    lotId: lot.id,
    securityId: t.security_id,
    date: t.date,
    acquired: lot.date,
    qty,
    proceeds,
    cost,
    gain: proceeds - cost,
    longTerm: isLongTerm(lot.date, t.date),
    ...(note === undefined ? {} : { note }),
  };
}

/**
 * Shares a return of capital over the lots by their shares (the last lot takes what is left); each
 * share lowers its lot's basis to zero at most, and the rest of it is realized.
 */
export function returnCapital(lots: Lot[], t: LotTxn, realized: RealizedGain[]): void {
  let totalQty = 0;
  for (const lot of lots) totalQty += lot.qty;
  if (totalQty <= shareEpsilon || t.amount <= 0) return;
  let given = 0;
  lots.forEach((lot, i) => {
    const piece = i === lots.length - 1 ? t.amount - given : round((t.amount * lot.qty) / totalQty);
    given += piece;
    const lowered = Math.min(piece, Math.max(lot.cost, 0));
    lot.cost -= lowered;
    const excess = piece - lowered;
    if (excess > 0) realized.push(realizedPiece(t, lot, 0, excess, 0, returnOfCapitalNote));
  });
}

/** Spreads a cost over lots by their shares; the last lot takes what is left. */
function spreadCost(lots: Lot[], cost: number): void {
  let shares = 0;
  for (const lot of lots) shares += lot.qty;
  let given = 0;
  for (let i = 0; i < lots.length - 1; i++) {
    lots[i].cost = round((cost * lots[i].qty) / shares);
    given += lots[i].cost;
  }
  lots[lots.length - 1].cost = cost - given;
}

/** Replays the entries dated on or before asOf. Pure: reads nothing, changes nothing it was given. */
export function computeLots(
  txns: readonly LotTxn[],
  picks: ReadonlyMap<number, readonly LotPick[]>,
  asOf = "9999-12-31",
  method: CostBasisMethod = "fifo",
): LotResult {
  const replay = new LotReplay(picks, method);
  for (const t of replayOrder(txns, asOf)) replay.apply(t);
  return { open: replay.open(), realized: replay.realized };
}

export async function loadLotInputs(db: Db, accountId: number): Promise<LotInputs> {
  // Only the engine's columns: the whole rows cost twice the time over the host's bridge. The three
  // reads are sent together, so the host answers one while the page reads another.
  const [txns, account, rows] = await Promise.all([
    db.query<LotTxn>("SELECT id, date, action, security_id, qty, amount FROM inv_txns WHERE account_id = ?", [accountId]),
    db.get<{ cost_basis: CostBasisMethod }>("SELECT cost_basis FROM accounts WHERE id = ?", [accountId]),
    db.query<{ sell_id: number; lot_id: number; qty: number }>(
      "SELECT p.* FROM lot_picks p JOIN inv_txns t ON t.id = p.sell_id WHERE t.account_id = ?",
      [accountId],
    ),
  ]);
  const picks = new Map<number, LotPick[]>();
  for (const row of rows) {
    const list = picks.get(row.sell_id) ?? [];
    list.push({ lotId: row.lot_id, qty: row.qty });
    picks.set(row.sell_id, list);
  }
  return { txns, picks, method: account?.cost_basis ?? "fifo" };
}
