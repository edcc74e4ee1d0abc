// A quote run: the latest price of every security whose symbol the service can be asked for,
// stored together as one change "Import prices" once the run has ended. A run the service stopped
// is no failure: what it gathered is stored and why it stopped is told. A quote at which the shares
// held would be worth more than an amount kept fails its symbol, in words.

import type { Db } from "../core/db";
import { importPrices } from "./priceStore";
import { priceValueRefusals } from "./priceValues";
import type { QuoteFailure, QuoteProvider } from "./quoteProvider";
import { listSecurities, securityLabel } from "./securities";

export interface QuoteRunResult {
  saved: number;
  unknown: string[];
  failed: QuoteFailure[];
  stopped?: string;
  /** The symbols the run was for, asked or not. */
  asked: number;
}

const symbolForm = /^[A-Z0-9.^=:-]{1,20}$/;

/** The securities' symbols that can be asked, trimmed and upper-cased, without repeats, sorted. */
export async function quoteSymbols(db: Db): Promise<string[]> {
  const symbols = new Set<string>();
  for (const s of await listSecurities(db)) {
    const symbol = s.symbol?.trim().toUpperCase() ?? "";
    if (symbolForm.test(symbol)) symbols.add(symbol);
  }
  return [...symbols].sort();
}

export async function updateQuotes(db: Db, provider: QuoteProvider, progress?: (done: number, total: number) => void): Promise<QuoteRunResult> {
  const symbols = await quoteSymbols(db);
  if (symbols.length === 0) return { saved: 0, unknown: [], failed: [], asked: 0 };
  const batch = await provider.latest(symbols, progress);
  // A quote too large for the shares held fails its symbol alone; the others are stored.
  const bySymbol = new Map((await listSecurities(db)).filter((s) => s.symbol).map((s) => [s.symbol!.trim().toUpperCase(), s]));
  const known = batch.quotes.flatMap((q) => {
    const security = bySymbol.get(q.symbol.toUpperCase());
    return security ? [{ quote: q, securityId: security.id, price: q.price, label: securityLabel(security) }] : [];
  });
  const refusals = await priceValueRefusals(db, known);
  const refused = new Set(known.filter((_, i) => refusals[i] !== null).map((k) => k.quote));
  const failed = [...batch.failed, ...known.flatMap((k, i) => (refusals[i] === null ? [] : [{ symbol: k.quote.symbol, reason: refusals[i]! }]))];
  const quotes = batch.quotes.filter((q) => !refused.has(q));
  const stored = quotes.length > 0 ? await importPrices(db, quotes) : { saved: 0, unknown: [] };
  return { ...stored, failed, ...(batch.stopped === undefined ? {} : { stopped: batch.stopped }), asked: symbols.length };
}
