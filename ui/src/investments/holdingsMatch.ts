// Holdings against a statement's share balances: the differences, and the "Shares in" / "Shares out"
// entries that close them. No cash moves: added shares take the price known on the adjustment date
// as their basis, removed ones leave with their basis as the account's method takes them.

import { parseDate } from "../core/dates";
import type { Db } from "../core/db";
import { type Holding, loadHoldings } from "./holdings";
import { saveInvestmentTxn } from "./investmentTxns";
import { roundShares } from "./lots";
import { pricesOn } from "./priceLookup";
import { ensureSecurity, listSecurities, matchSecurity, type SecurityRow } from "./securities";

export interface StatementPosition {
  /** The security's name. */
  security: string;
  symbol?: string | null;
  qty: number;
}

export interface HoldingDiff {
  securityId: number | null;
  name: string;
  symbol: string | null;
  have: number;
  want: number;
  diff: number;
}

/** Shares that differ by less than this match. */
const matchTolerance = 0.000001;

/** What the comparison reads: the account's holdings and every security. */
export interface HeldBook {
  holdings: Holding[];
  securities: SecurityRow[];
}

export async function readHeldBook(db: Db, accountId: number, asOf = "9999-12-31"): Promise<HeldBook> {
  const [holdings, securities] = await Promise.all([loadHoldings(db, accountId, asOf), listSecurities(db)]);
  return { holdings, securities };
}

/** The differences between the holdings read and the statement's positions, by security name. */
export function diffHoldings({ holdings, securities }: HeldBook, positions: readonly StatementPosition[]): HoldingDiff[] {
  const have = new Map(holdings.map((h) => [h.securityId, h.qty]));
  const byId = new Map(securities.map((s) => [s.id, s]));
  const want = new Map<number, number>();
  const diffs: HoldingDiff[] = [];
  for (const position of positions) {
    const id = matchSecurity(securities, { name: position.security, symbol: position.symbol });
    if (id === null) {
      if (Math.abs(position.qty) > matchTolerance) {
        const { security: name, qty } = position;
        diffs.push({ securityId: null, name, symbol: position.symbol ?? null, have: 0, want: qty, diff: qty });
      }
    } else {
      want.set(id, roundShares((want.get(id) ?? 0) + position.qty));
    }
  }
  for (const id of new Set([...have.keys(), ...want.keys()])) {
    const h = have.get(id) ?? 0;
    const w = want.get(id) ?? 0;
    if (Math.abs(h - w) < matchTolerance) continue;
    const security = byId.get(id)!;
    diffs.push({ securityId: id, name: security.name, symbol: security.symbol, have: h, want: w, diff: roundShares(w - h) });
  }
  return diffs.sort((a, b) => a.name.localeCompare(b.name));
}

export async function compareHoldings(
  db: Db,
  accountId: number,
  positions: readonly StatementPosition[],
  asOf = "9999-12-31",
): Promise<HoldingDiff[]> {
  return diffHoldings(await readHeldBook(db, accountId, asOf), positions);
}

/** One change "Match holdings"; refuses a date that is not a real "YYYY-MM-DD" (an emptied date field). */
export async function applyHoldingAdjustments(db: Db, accountId: number, diffs: readonly HoldingDiff[], date: string): Promise<void> {
  if (parseDate(date) !== date) throw new Error("Invalid date");
  return db.tx(async (t) => {
    const prices = await pricesOn(t, date);
    for (const d of diffs) {
      if (Math.abs(d.diff) < 1e-9) continue;
      const securityId = d.securityId ?? (await ensureSecurity(t, { name: d.name, symbol: d.symbol }));
      const shares = Math.abs(d.diff);
      const price = prices.get(securityId) ?? 0;
      const adding = d.diff > 0;
      await saveInvestmentTxn(t, {
        accountId,
        date,
        action: adding ? "shrsin" : "shrsout",
        securityId,
        qty: shares,
        price,
        // Shares in take shares × price as their basis when saved.
        amount: adding ? null : 0,
        memo: "Adjustment to match holdings",
      });
    }
  }, "Match holdings");
}
