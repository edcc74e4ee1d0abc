// The capital-gains report of a period: the lot engine's realized pieces as lines per lot or per
// sale, short-term before long-term, in the base currency (proceeds at the sale date's rate, cost at
// the purchase date's), with the wash-sale estimate as code W and the disallowed loss as the
// adjustment. A review aid for Schedule D and Form 8949, not a tax computation. Nothing is stored.

import type { Db } from "../core/db";
import { loadFx } from "../core/fx";
import { roundHalfUp } from "../core/money";
import { type AccountGain, realizedGains } from "../investments/holdings";
import { roundShares } from "../investments/lots";
import { listSecurities, securityLabel } from "../investments/securities";
import { checkReportPeriod } from "./reportPeriod";
import { washSales } from "./washSales";

export type GainsGroup = "lot" | "sale";
export type GainsTerm = "short" | "long";

export interface GainsRow {
  accountId: number;
  account: string;
  securityId: number;
  symbol: string | null;
  name: string;
  description: string;
  acquired: string;
  sold: string;
  qty: number;
  proceeds: number;
  cost: number;
  gain: number;
  term: GainsTerm;
  currency: string;
  proceedsBase: number;
  costBase: number;
  gainBase: number;
  code: "W" | "";
  adjustment: number;
  adjustmentBase: number;
  reportableBase: number;
  note: string | null;
}

export interface GainsTotals {
  proceeds: number;
  cost: number;
  gain: number;
  count: number;
  adjustment: number;
  reportable: number;
  washSales: number;
}

export interface SecurityGains {
  securityId: number;
  symbol: string | null;
  name: string;
  short: number;
  long: number;
  total: number;
}

export interface GainsReport {
  from: string;
  to: string;
  base: string;
  group: GainsGroup;
  rows: GainsRow[];
  short: GainsTotals;
  long: GainsTotals;
  total: GainsTotals;
  bySecurity: SecurityGains[];
  missingFx: string[];
}

export interface GainsOptions {
  group?: string;
  accountId?: number;
}

export const washSaleNote = "Possible wash sale: replacement shares bought within 30 days";

/** A quantity to six decimals in its shortest decimal form: 10, 2.5, 0.333333. */
export function sharesText(qty: number): string {
  return String(roundShares(qty));
}

/** One realized piece, converted, before it is grouped. */
interface Converted {
  piece: AccountGain;
  proceedsBase: number;
  costBase: number;
  adjustment: number;
  adjustmentBase: number;
  note: string | null;
}

/** What a line sums from its pieces. */
type LineSums = Pick<GainsRow, "qty" | "proceeds" | "cost" | "gain" | "proceedsBase" | "costBase" | "adjustment" | "adjustmentBase">;

const noteOf = (notes: (string | null | undefined)[]): string | null => [...new Set(notes.filter((n) => !!n))].join("; ") || null;

function sumLine(parts: readonly Converted[]): LineSums {
  const sums: LineSums = { qty: 0, proceeds: 0, cost: 0, gain: 0, proceedsBase: 0, costBase: 0, adjustment: 0, adjustmentBase: 0 };
  for (const c of parts) {
    sums.qty += c.piece.qty;
    sums.proceeds += c.piece.proceeds;
    sums.cost += c.piece.cost;
    sums.gain += c.piece.gain;
    sums.proceedsBase += c.proceedsBase;
    sums.costBase += c.costBase;
    sums.adjustment += c.adjustment;
    sums.adjustmentBase += c.adjustmentBase;
  }
  sums.qty = roundShares(sums.qty);
  return sums;
}

/** The pieces of each line: one per piece, or per sale and term in the order of their first piece. */
function lineParts(converted: readonly Converted[], group: GainsGroup): Converted[][] {
  if (group === "lot") return converted.map((c) => [c]);
  const lines = new Map<string, Converted[]>();
  for (const c of converted) {
    const key = `${c.piece.sellId}:${c.piece.longTerm}`;
    const line = lines.get(key) ?? [];
    line.push(c);
    lines.set(key, line);
  }
  return [...lines.values()];
}

function totalsOf(rows: readonly GainsRow[]): GainsTotals {
  const t: GainsTotals = { proceeds: 0, cost: 0, gain: 0, count: rows.length, adjustment: 0, reportable: 0, washSales: 0 };
  for (const r of rows) {
    t.proceeds += r.proceedsBase;
    t.cost += r.costBase;
    t.gain += r.gainBase;
    t.adjustment += r.adjustmentBase;
    t.reportable += r.reportableBase;
    if (r.code === "W") t.washSales++;
  }
  return t;
}


/** The locale-aware text order of symbols, names and acquisition dates. */
const textOrder = new Intl.Collator().compare;

function bySecurity(rows: readonly GainsRow[]): SecurityGains[] {
  const list = new Map<number, SecurityGains>();
  for (const r of rows) {
    const s = list.get(r.securityId) ?? { securityId: r.securityId, symbol: r.symbol, name: r.name, short: 0, long: 0, total: 0 };
    s[r.term] += r.reportableBase;
    s.total += r.reportableBase;
    list.set(r.securityId, s);
  }
  return [...list.values()].sort((a, b) => textOrder(securityLabel(a), securityLabel(b)));
}

export async function capitalGainsReport(db: Db, from: string, to: string, options: GainsOptions = {}): Promise<GainsReport> {
  checkReportPeriod(from, to);
  const group: GainsGroup = (options.group ?? "lot") === "lot" ? "lot" : "sale";
  const fx = await loadFx(db);
  const securities = new Map((await listSecurities(db)).map((s) => [s.id, s]));
  const accounts = new Map(
    (await db.query<{ id: number; name: string; currency: string }>("SELECT id, name, currency FROM accounts")).map((a) => [a.id, a]),
  );
  const pieces = await realizedGains(db, from, to, options.accountId);
  const wash = await washSales(db, pieces, from, to);

  const converted = pieces.map((piece, i): Converted => {
    const currency = accounts.get(piece.accountId)?.currency;
    const proceedsBase = fx.toBase(piece.proceeds, currency, piece.date);
    const costBase = fx.toBase(piece.cost, currency, piece.acquired);
    const adjustment = wash.get(i)?.disallowed ?? 0;
    const baseLoss = Math.max(0, costBase - proceedsBase);
    const adjustmentBase = adjustment !== 0 && piece.gain < 0 ? Math.min(baseLoss, roundHalfUp((baseLoss * adjustment) / -piece.gain)) : 0;
    return { piece, proceedsBase, costBase, adjustment, adjustmentBase, note: noteOf([piece.note, wash.has(i) ? washSaleNote : null]) };
  });

  const rows = lineParts(converted, group).map((parts): GainsRow => {
    const first = parts[0].piece;
    const account = accounts.get(first.accountId);
    const security = securities.get(first.securityId);
    const symbol = security?.symbol || null;
    const name = security?.name ?? "?";
    const sums = sumLine(parts);
    const acquired = parts.every((c) => c.piece.acquired === first.acquired) ? first.acquired : "VARIOUS";
    const named = symbol === null ? name : name && name !== symbol ? `${symbol} (${name})` : symbol;
    const gainBase = sums.proceedsBase - sums.costBase;
    return {
      accountId: first.accountId,
      account: account?.name ?? "",
      securityId: first.securityId,
      symbol,
      name,
      description: `${sharesText(sums.qty)} sh ${named}`,
      acquired,
      sold: first.date,
      qty: sums.qty,
      proceeds: sums.proceeds,
      cost: sums.cost,
      gain: sums.gain,
      term: first.longTerm ? "long" : "short",
      currency: account?.currency ?? fx.base,
      proceedsBase: sums.proceedsBase,
      costBase: sums.costBase,
      gainBase,
      code: sums.adjustment > 0 ? "W" : "",
      adjustment: sums.adjustment,
      adjustmentBase: sums.adjustmentBase,
      reportableBase: gainBase + sums.adjustmentBase,
      note: noteOf(parts.map((c) => c.note)),
    };
  });

  const termRank = (r: GainsRow) => (r.term === "short" ? 0 : 1);
  rows.sort(
    (a, b) =>
      termRank(a) - termRank(b) ||
      (a.sold < b.sold ? -1 : a.sold > b.sold ? 1 : 0) ||
      textOrder(securityLabel(a), securityLabel(b)) ||
      textOrder(a.acquired, b.acquired),
  );
  const short = rows.filter((r) => r.term === "short");
  const long = rows.filter((r) => r.term === "long");
  return {
    from,
    to,
    base: fx.base,
    group,
    rows,
    short: totalsOf(short),
    long: totalsOf(long),
    total: totalsOf(rows),
    bySecurity: bySecurity(rows),
    missingFx: [...fx.missing].sort(),
  };
}
