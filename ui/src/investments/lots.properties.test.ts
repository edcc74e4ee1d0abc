// Properties of the lot engine over random entries: it gives what a plain replay gives (one list per
// security, every lot summed and filtered on every sale), and money is never made or lost.

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { computeLots, type CostBasisMethod, type LotPick, type LotTxn } from "./lots";
import { plainLots } from "./plainLots";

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
