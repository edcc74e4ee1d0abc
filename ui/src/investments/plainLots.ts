// Test support: the lot engine as first written, one list per security that every sale sums and
// filters whole. The engine must give what this gives; benchmarks compare their speed.

import { roundHalfUp as round } from "../core/money";
import {
  type CostBasisMethod,
  type Lot,
  type LotPick,
  type LotResult,
  type LotTxn,
  type RealizedGain,
  realizedPiece,
  replayOrder,
  returnCapital,
  roundShares,
  shareEpsilon as eps,
} from "./lots";

export function plainLots(txns: readonly LotTxn[], picks: ReadonlyMap<number, readonly LotPick[]>, asOf: string, method: CostBasisMethod): LotResult {
  const open = new Map<number, Lot[]>();
  const realized: RealizedGain[] = [];
  for (const t of replayOrder(txns, asOf)) {
    let list = open.get(t.security_id) ?? [];
    open.set(t.security_id, list);
    const piece = (lot: Lot, qty: number, proceeds: number, cost: number, note?: string) =>
      realized.push(realizedPiece(t, lot, qty, proceeds, cost, note));
    if (t.action === "buy" || t.action === "reinv" || t.action === "shrsin") {
      list.push({ id: t.id, securityId: t.security_id, date: t.date, qty: t.qty, cost: t.amount });
    } else if (t.action === "split") {
      for (const lot of list) lot.qty = roundShares(lot.qty * t.qty);
    } else if (t.action === "retcap") {
      returnCapital(list, t, realized);
    } else if (t.action === "sell" || t.action === "shrsout") {
      const openQty = list.reduce((s, l) => s + l.qty, 0);
      const openCost = list.reduce((s, l) => s + l.cost, 0);
      const average = method === "average" && openQty > eps;
      const first = realized.length;
      let remaining = t.qty;
      let removed = 0;
      let booked = 0;
      const take = (lot: Lot, asked: number) => {
        const want = Math.min(asked, lot.qty);
        if (want <= eps) return 0;
        const after = roundShares(lot.qty - want);
        const cost = average ? round((openCost * want) / openQty) : after <= eps ? lot.cost : round((lot.cost * want) / lot.qty);
        if (t.action === "sell") {
          const proceeds = roundShares(remaining - want) <= eps ? t.amount - booked : round((t.amount * want) / t.qty);
          booked += proceeds;
          piece(lot, want, proceeds, cost);
        }
        lot.qty = after;
        lot.cost -= cost;
        removed += cost;
        return want;
      };
      if (!average) {
        for (const pick of picks.get(t.id) ?? []) {
          const lot = list.find((l) => l.id === pick.lotId);
          if (lot) remaining = roundShares(remaining - take(lot, Math.min(pick.qty, remaining)));
        }
      }
      for (const lot of list) {
        if (remaining <= eps) break;
        remaining = roundShares(remaining - take(lot, remaining));
      }
      list = list.filter((l) => l.qty > eps);
      open.set(t.security_id, list);
      if (!average) continue;
      const left = openCost - removed;
      if (list.length > 0) {
        const shares = list.reduce((s, l) => s + l.qty, 0);
        let given = 0;
        list.forEach((lot, i) => {
          lot.cost = i === list.length - 1 ? left - given : round((left * lot.qty) / shares);
          given += lot.cost;
        });
      } else if (realized.length > first) {
        realized[realized.length - 1].cost += left;
        realized[realized.length - 1].gain -= left;
      }
    }
  }
  return { open, realized };
}
