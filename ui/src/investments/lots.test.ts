import { describe, expect, it } from "vitest";
import { driverFactories } from "../platform/testSupport";
import { type CaseEntry, investBooks, writeEntries } from "./investTestBooks";
import { computeLots, type CostBasisMethod, loadLotInputs, returnOfCapitalNote } from "./lots";

/** Open lots as [position of the opening entry, shares, cost]. */
type OpenLot = [lot: number, qty: number, cost: number];
/** Realized pieces as [sale position, lot position, shares, proceeds, cost, long term, note?]. */
type Piece = [sale: number, lot: number, qty: number, proceeds: number, cost: number, longTerm: boolean, note?: string];

interface LotCase {
  name: string;
  method?: CostBasisMethod;
  entries: CaseEntry[];
  open: OpenLot[];
  realized: Piece[];
}

const RoC = returnOfCapitalNote;

const twoLots: CaseEntry[] = [
  ["2023-01-10", "buy", 10, 1000],
  ["2023-02-10", "buy", 10, 2000],
];

// Buys, a 2-for-1 split, a sale across lots, a return of capital and a specific-lot sale, worked by hand.
const handFixture: CaseEntry[] = [
  ["2022-01-10", "buy", 10, 100000],
  ["2022-06-15", "buy", 5, 75000],
  ["2022-09-01", "split", 2, 0],
  ["2023-02-01", "sell", 25, 200000],
  ["2023-03-01", "buy", 10, 60000],
  ["2023-04-01", "retcap", 0, 15000],
  ["2023-05-01", "sell", 4, 32000, { 4: 4 }],
];

const cases: LotCase[] = [
  {
    name: "a first-in, first-out sale across two lots",
    entries: [...twoLots, ["2023-06-01", "sell", 15, 3000]],
    open: [[1, 5, 1000]],
    realized: [
      [2, 0, 10, 2000, 1000, false],
      [2, 1, 5, 1000, 1000, false],
    ],
  },
  {
    name: "the same sale at average cost",
    method: "average",
    entries: [...twoLots, ["2023-06-01", "sell", 15, 3000]],
    open: [[1, 5, 750]],
    realized: [
      [2, 0, 10, 2000, 1500, false],
      [2, 1, 5, 1000, 750, false],
    ],
  },
  {
    name: "a pick takes its lot first, then first in, first out",
    entries: [...twoLots, ["2023-06-01", "sell", 8, 800, { 1: 5 }]],
    open: [
      [0, 7, 700],
      [1, 5, 1000],
    ],
    realized: [
      [2, 1, 5, 500, 1000, false],
      [2, 0, 3, 300, 300, false],
    ],
  },
  {
    name: "a pick of a sold-out lot is ignored",
    entries: [...twoLots, ["2023-03-01", "sell", 10, 1500], ["2023-04-01", "sell", 5, 900, { 0: 5 }]],
    open: [[1, 5, 1000]],
    realized: [
      [2, 0, 10, 1500, 1000, false],
      [3, 1, 5, 900, 1000, false],
    ],
  },
  {
    name: "two buys on one date go by id, whatever their order in the file",
    entries: [["2023-06-01", "sell", 10, 5000], ["2023-01-01", "buy", 10, 3000], ["2023-01-01", "buy", 10, 1000]],
    open: [[2, 10, 1000]],
    realized: [[0, 1, 10, 5000, 3000, false]],
  },
  {
    name: "an oversale realizes the open shares with their share of the proceeds",
    entries: [["2023-01-10", "buy", 10, 1000], ["2023-02-10", "sell", 12, 1200]],
    open: [],
    realized: [[1, 0, 10, 1000, 1000, false]],
  },
  {
    name: "splits keep the cost and round shares to six places",
    entries: [["2023-01-10", "buy", 3, 900], ["2023-02-10", "buy", 1, 100], ["2023-03-01", "split", 1.5, 0], ["2023-04-01", "split", 1 / 3, 0]],
    open: [
      [0, 1.5, 900],
      [1, 0.5, 100],
    ],
    realized: [],
  },
  {
    name: "proceeds shared over three lots add up, the last piece taking the rest",
    entries: [["2023-01-10", "buy", 1, 100], ["2023-01-11", "buy", 1, 100], ["2023-01-12", "buy", 1, 100], ["2023-02-01", "sell", 3, 100]],
    open: [],
    realized: [
      [3, 0, 1, 33, 100, false],
      [3, 1, 1, 33, 100, false],
      [3, 2, 1, 34, 100, false],
    ],
  },
  {
    name: "a sale at average cost that empties every lot books all of the open cost",
    method: "average",
    entries: [["2023-01-10", "buy", 1, 333], ["2023-01-11", "buy", 1, 333], ["2023-01-12", "buy", 1, 334], ["2023-02-01", "sell", 3, 3000]],
    open: [],
    realized: [
      [3, 0, 1, 1000, 333, false],
      [3, 1, 1, 1000, 333, false],
      [3, 2, 1, 1000, 334, false],
    ],
  },
  {
    name: "a return of capital within the basis of each lot",
    entries: [["2023-01-10", "buy", 10, 1000], ["2023-02-10", "buy", 10, 1000], ["2023-03-01", "retcap", 0, 500]],
    open: [
      [0, 10, 750],
      [1, 10, 750],
    ],
    realized: [],
  },
  {
    name: "a return of capital above one lot's basis lowers it to zero and realizes the rest",
    entries: [["2023-01-10", "buy", 10, 100], ["2023-02-10", "buy", 10, 1000], ["2024-01-11", "retcap", 0, 500]],
    open: [
      [0, 10, 0],
      [1, 10, 750],
    ],
    realized: [[2, 0, 0, 150, 0, true, RoC]],
  },
  {
    name: "a return of capital above the whole basis",
    entries: [["2023-01-10", "buy", 10, 100], ["2023-02-10", "buy", 10, 1000], ["2023-03-01", "retcap", 0, 1500]],
    open: [
      [0, 10, 0],
      [1, 10, 250],
    ],
    realized: [[2, 0, 0, 650, 0, false, RoC]],
  },
  {
    name: "a sale on the anniversary is short term, the day after long term",
    entries: [["2023-03-15", "buy", 2, 200], ["2024-03-15", "sell", 1, 150], ["2024-03-16", "sell", 1, 150]],
    open: [],
    realized: [
      [1, 0, 1, 150, 100, false],
      [2, 0, 1, 150, 100, true],
    ],
  },
  {
    name: "a lot of 29 February turns long term after 1 March",
    entries: [["2024-02-29", "buy", 2, 200], ["2025-03-01", "sell", 1, 150], ["2025-03-02", "sell", 1, 150]],
    open: [],
    realized: [
      [1, 0, 1, 150, 100, false],
      [2, 0, 1, 150, 100, true],
    ],
  },
  {
    name: "the hand-worked fixture, first in, first out",
    entries: handFixture,
    open: [
      [1, 5, 32500],
      [4, 6, 30000],
    ],
    realized: [
      [3, 0, 20, 160000, 100000, true],
      [3, 1, 5, 40000, 37500, false],
      [6, 4, 4, 32000, 20000, false],
    ],
  },
  {
    name: "the hand-worked fixture at average cost (picks do not count)",
    method: "average",
    entries: handFixture,
    open: [
      [1, 1, 4944],
      [4, 10, 49444],
    ],
    realized: [
      [3, 0, 20, 160000, 116667, true],
      [3, 1, 5, 40000, 29167, false],
      [6, 1, 4, 32000, 19778, false],
    ],
  },
];

describe.each(driverFactories)("the lot engine over entries saved on the $name road", ({ open }) => {
  it.each(cases)("$name", async ({ method, entries, open: openLots, realized }) => {
    const books = await investBooks(open, method);
    const ids = await writeEntries(books, entries);
    const at = (id: number) => ids.indexOf(id);
    const inputs = await loadLotInputs(books.db, books.account);
    expect(inputs.method).toBe(method ?? "fifo");
    const result = computeLots(inputs.txns, inputs.picks, "9999-12-31", inputs.method);
    expect([...result.open.keys()]).toEqual([books.security]);
    expect(result.open.get(books.security)!.map((l) => [at(l.id), l.qty, l.cost])).toEqual(openLots);
    expect(
      result.realized.map((r) => {
        const piece: Piece = [at(r.sellId), at(r.lotId), r.qty, r.proceeds, r.cost, r.longTerm];
        if (r.note !== undefined) piece.push(r.note);
        expect(r.gain).toBe(r.proceeds - r.cost);
        return piece;
      }),
    ).toEqual(realized);
  });
});
