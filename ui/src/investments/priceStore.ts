// The stored prices: previewing quotes against the file's securities, storing them (the one road for
// price files, the quote service and history downloads), listing and deleting one security's
// prices, and the "prices.csv" export. Quotes are matched to securities by symbol only.

import { isDateText } from "../core/dates";
import type { Db } from "../core/db";
import { toCsv } from "../core/csv";
import { plainDecimal } from "../core/plainDecimal";
import type { PriceQuote } from "./priceCsv";
import { setPriceSql } from "./priceLookup";
import { checkPriceValues } from "./priceValues";
import { listSecurities, securityLabel, type SecurityRow } from "./securities";

export interface PricePreview {
  /** Upper case: "vti" and "VTI" are one symbol. */
  symbol: string;
  securityId: number | null;
  name: string | null;
  /** Days priced: of several quotes for one day, one price is kept. */
  count: number;
  first: string;
  last: string;
  lastPrice: number;
  /** Quotes whose day already has a stored price for the matched security. */
  replaces: number;
}

/** Quote symbol (in any case) → security id, or null to skip that symbol's quotes. */
export type PriceMapping = Readonly<Record<string, number | null>>;

export interface PriceImportResult {
  /** Prices stored: one per security and day, however many quotes gave it. */
  saved: number;
  /** Symbols that found no security, sorted; the empty one as "(no symbol)". */
  unknown: string[];
}

function securitiesBySymbol(securities: readonly SecurityRow[]): Map<string, SecurityRow> {
  const bySymbol = new Map<string, SecurityRow>();
  for (const s of securities) if (s.symbol) bySymbol.set(s.symbol.toUpperCase(), s);
  return bySymbol;
}

/** Bound parameters per statement, well below SQLite's limit. */
const idsPerQuery = 500;

/** "security id|date" of every stored price of the securities. */
async function storedDays(db: Db, ids: readonly number[]): Promise<Set<string>> {
  const blocks = [];
  for (let at = 0; at < ids.length; at += idsPerQuery) {
    const block = ids.slice(at, at + idsPerQuery);
    const marks = block.map(() => "?").join(",");
    blocks.push(db.query<{ k: string }>(`SELECT security_id || '|' || date AS k FROM prices WHERE security_id IN (${marks})`, block));
  }
  return new Set((await Promise.all(blocks)).flat().map((r) => r.k));
}

/** One row per distinct symbol, in any case, sorted by symbol (the empty symbol first); each day counts once. */
export async function previewPrices(db: Db, quotes: readonly PriceQuote[]): Promise<PricePreview[]> {
  const bySymbol = securitiesBySymbol(await listSecurities(db));
  const matched = new Set<number>();
  for (const q of quotes) {
    const id = bySymbol.get(q.symbol.toUpperCase())?.id;
    if (id !== undefined) matched.add(id);
  }
  const stored = await storedDays(db, [...matched]);
  const rows = new Map<string, PricePreview>();
  const days = new Set<string>();
  for (const q of quotes) {
    const symbol = q.symbol.toUpperCase();
    let row = rows.get(symbol);
    if (!row) {
      const security = bySymbol.get(symbol);
      row = { symbol, securityId: security?.id ?? null, name: security?.name ?? null, count: 0, first: q.date, last: q.date, lastPrice: q.price, replaces: 0 };
      rows.set(symbol, row);
    }
    if (q.date < row.first) row.first = q.date;
    if (q.date >= row.last) {
      row.last = q.date;
      row.lastPrice = q.price;
    }
    const day = `${symbol}|${q.date}`;
    if (days.has(day)) continue;
    days.add(day);
    row.count++;
    if (row.securityId !== null && stored.has(`${row.securityId}|${q.date}`)) row.replaces++;
  }
  return [...rows.values()].sort((a, b) => a.symbol.localeCompare(b.symbol));
}

function checkQuotes(quotes: readonly PriceQuote[]): void {
  if (quotes.some((q) => !(typeof q.price === "number" && Number.isFinite(q.price) && q.price > 0))) {
    throw new Error("Prices must be positive numbers");
  }
  const badDate = quotes.find((q) => !isDateText(q.date));
  if (badDate) throw new Error(`Price dates must be real dates (YYYY-MM-DD): ${String(badDate.date)}`);
}

/**
 * Stores the quotes in one change "Import prices" (joining a change already running): each replaces
 * the stored price of its security and day, and of several quotes for one security and day the
 * last is the one stored and counted. All rows go to the file as one batch.
 */
export function importPrices(db: Db, quotes: readonly PriceQuote[], mapping: PriceMapping = {}): Promise<PriceImportResult> {
  try {
    checkQuotes(quotes);
  } catch (failure) {
    return Promise.reject(failure);
  }
  return db.tx(async (t) => {
    const securities = await listSecurities(t);
    const bySymbol = securitiesBySymbol(securities);
    const chosen = new Map(Object.entries(mapping).map(([symbol, id]) => [symbol.toUpperCase(), id]));
    const unknown = new Set<string>();
    const days = new Map<string, { sql: string; params: [number, string, number] }>();
    for (const q of quotes) {
      const symbol = q.symbol.toUpperCase();
      const mapped = chosen.has(symbol);
      if (mapped && chosen.get(symbol) === null) continue;
      const target = mapped ? chosen.get(symbol) : bySymbol.get(symbol)?.id;
      if (target === undefined || target === null) unknown.add(symbol || "(no symbol)");
      else days.set(`${target}|${q.date}`, { sql: setPriceSql, params: [target, q.date, q.price] });
    }
    const rows = [...days.values()];
    const byId = new Map(securities.map((sec) => [sec.id, securityLabel(sec)]));
    await checkPriceValues(t, rows.map(({ params: [securityId, , price] }) => ({ securityId, price, label: byId.get(securityId) ?? String(securityId) })));
    await t.batch(rows);
    return { saved: days.size, unknown: [...unknown].sort() };
  }, "Import prices");
}

/** One security's stored prices, newest first. */
export function priceHistory(db: Db, securityId: number, limit = 500): Promise<{ date: string; price: number }[]> {
  return db.query("SELECT date, price FROM prices WHERE security_id = ? ORDER BY date DESC LIMIT ?", [securityId, limit]);
}

export function deletePrice(db: Db, securityId: number, date: string): Promise<void> {
  return db.tx(async (t) => {
    await t.run("DELETE FROM prices WHERE security_id = ? AND date = ?", [securityId, date]);
  }, "Delete price");
}

/** Every stored price as Symbol,Date,Price (a security without a symbol under its name), the price in plain decimals. */
export async function pricesCsv(db: Db): Promise<string> {
  const rows = await db.query<{ sym: string; date: string; price: number }>(
    "SELECT COALESCE(s.symbol, s.name) AS sym, p.date, p.price FROM prices p JOIN securities s ON s.id = p.security_id ORDER BY sym, p.date",
  );
  return toCsv(
    ["Symbol", "Date", "Price"],
    rows.map((r) => [r.sym, r.date, plainDecimal(r.price)]),
  );
}
