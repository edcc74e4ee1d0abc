// Properties of the lot engine over random entries: it gives what a plain replay gives (one list per
// security, every lot summed and filtered on every sale), and money is never made or lost.

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { roundHalfUp as round } from "../core/money";
import { isLongTerm } from "../core/dates";
import {
  computeLots,
  type CostBasisMethod,
  type Lot,
  type LotPick,
  type LotResult,
  type LotTxn,
  type RealizedGain,
  replayOrder,
  returnOfCapitalNote,
  roundShares,
  shareEpsilon as eps,
} from "./lots";

/** The engine as first written: sums and filters every lot of the security on every sale. */
function plainLots(txns: readonly LotTxn[], picks: ReadonlyMap<number, readonly LotPick[]>, asOf: string, method: CostBasisMethod): LotResult {
  const open = new Map<number, Lot[]>();
  const realized: RealizedGain[] = [];
  for (const t of replayOrder(txns, asOf)) {
    let list = open.get(t.security_id) ?? [];
    open.set(t.security_id, list);
    const piece = (lot: Lot, qty: number, proceeds: number, cost: number, note?: string) =>
      realized.push({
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
        ...(note ? { note } : {}),
      });
    if (t.action === "buy" || t.action === "reinv" || t.action === "shrsin") {
      list.push({ id: t.id, securityId: t.security_id, date: t.date, qty: t.qty, cost: t.amount });
    } else if (t.action === "split") {
      for (const lot of list) lot.qty = roundShares(lot.qty * t.qty);
    } else if (t.action === "retcap") {
      const totalQty = list.reduce((s, l) => s + l.qty, 0);
      if (totalQty <= eps || t.amount <= 0) continue;
      let given = 0;
      list.forEach((lot, i) => {
        const share = i === list.length - 1 ? t.amount - given : round((t.amount * lot.qty) / totalQty);
        given += share;
        const lowered = Math.min(share, Math.max(lot.cost, 0));
        lot.cost -= lowered;
        if (share - lowered > 0) piece(lot, 0, share - lowered, 0, returnOfCapitalNote);
      });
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

const dates = fc.noBias(fc.integer({ min: 1, max: 60 })).map((d) => `2023-${String(1 + Math.floor(d / 6)).padStart(2, "0")}-${String(1 + (d % 6) * 5).padStart(2, "0")}`);
// Whole and fractional shares, and a sale of everything (and more).
const shares = fc.oneof(
  fc.noBias(fc.integer({ min: 0, max: 40 })),
  fc.noBias(fc.integer({ min: 1, max: 40_000_000 })).map((n) => n / 1_000_000),
  fc.constant(1000),
);
// Unbiased: small amounts rarely show how rounding is shared out.
const money = fc.noBias(fc.integer({ min: -500, max: 500_000 }));

const anyEntry = fc.record({
  date: dates,
  action: fc.constantFrom("buy", "buy", "sell", "sell", "shrsout", "split", "retcap", "reinv", "div", "shrsin"),
  security_id: fc.integer({ min: 1, max: 2 }),
  qty: shares,
  ratio: fc.constantFrom(0, 0.5, 1 / 3, 1.5, 2, 3),
  amount: money,
  picks: fc.array(fc.record({ at: fc.nat(), qty: shares }), { maxLength: 3 }),
});

/** Entries with ids in a shuffled order, and their picks naming earlier or later entries. */
const anyBook = fc.record({ entries: fc.array(anyEntry, { minLength: 10, maxLength: 80 }), order: fc.array(fc.nat()), asOf: dates });

type Book = typeof anyBook extends fc.Arbitrary<infer T> ? T : never;

function build(book: Book) {
  const n = book.entries.length;
  const ids = Array.from({ length: n }, (_, i) => i + 1).sort((a, b) => (book.order[a] ?? 0) - (book.order[b] ?? 0) || a - b);
  const txns: LotTxn[] = book.entries.map((e, i) => ({
    id: ids[i],
    date: e.date,
    action: e.action,
    security_id: e.security_id,
    qty: e.action === "split" ? e.ratio : e.qty,
    amount: e.amount,
  }));
  const picks = new Map<number, LotPick[]>();
  book.entries.forEach((e, i) => {
    if (e.picks.length > 0) picks.set(ids[i], e.picks.map((p) => ({ lotId: ids[p.at % n], qty: p.qty })));
  });
  return { txns, picks };
}

describe("the lot engine", () => {
  it("gives what the plain replay gives, for any entries, picks, date and method", () => {
    fc.assert(
      fc.property(anyBook, fc.constantFrom<CostBasisMethod>("fifo", "average"), (book, method) => {
        const { txns, picks } = build(book);
        const copy = () => txns.map((t) => ({ ...t }));
        expect(computeLots(copy(), picks, book.asOf, method)).toEqual(plainLots(copy(), picks, book.asOf, method));
      }),
      { numRuns: 500 },
    );
  });

  it("keeps every acquisition's cost: realized cost plus open cost equals the cost of all acquisitions", () => {
    const entry = fc.record({
      date: dates,
      action: fc.constantFrom("buy", "sell", "split", "reinv"),
      qty: fc.oneof(fc.integer({ min: 1, max: 50_000_000 }).map((n) => n / 1_000_000), fc.constant(1000)),
      ratio: fc.constantFrom(1.5, 2, 3),
      amount: fc.noBias(fc.integer({ min: 0, max: 1_000_000 })),
    });
    fc.assert(
      fc.property(fc.array(entry, { minLength: 10, maxLength: 80 }), fc.constantFrom<CostBasisMethod>("fifo", "average"), (entries, method) => {
        const txns = entries.map((e, i) => ({ ...e, id: i + 1, security_id: 1, qty: e.action === "split" ? e.ratio : e.qty }));
        const acquired = txns.filter((t) => t.action === "buy" || t.action === "reinv").reduce((s, t) => s + t.amount, 0);
        const { open, realized } = computeLots(txns, new Map(), "9999-12-31", method);
        const openCost = (open.get(1) ?? []).reduce((s, l) => s + l.cost, 0);
        expect(realized.reduce((s, r) => s + r.cost, 0) + openCost).toBe(acquired);
      }),
      { numRuns: 500 },
    );
  });
});
