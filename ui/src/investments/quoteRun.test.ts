import { describe, expect, it } from "vitest";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { undoLast } from "../core/undo";
import { installUndo, undoLabel } from "../core/undoLog";
import type { QuoteBatch, QuoteProvider } from "./quoteProvider";
import { quoteSymbols, updateQuotes } from "./quoteRun";
import { ensureSecurity } from "./securities";

/** A provider that answers a fixed batch and remembers what it was asked. */
function provider(answer: (symbols: readonly string[]) => QuoteBatch) {
  const asked: string[][] = [];
  const source: QuoteProvider = {
    id: "test",
    name: "Test",
    async latest(symbols, progress) {
      asked.push([...symbols]);
      progress?.(symbols.length, symbols.length);
      return answer(symbols);
    },
  };
  return { source, asked };
}

describe.each(driverFactories)("a quote run on the $name road", ({ open }) => {
  it("asks each usable symbol once, trimmed and upper-cased, in text order", async () => {
    const db = await openDb(await open());
    const symbols = ["brk.b", " ^GSPC ", "TSCO.LON", "A B", "X/Y", "L".repeat(21), "M".repeat(20), "eur=x", "", null];
    for (const [i, symbol] of symbols.entries()) await ensureSecurity(db, { name: `Security ${i}`, symbol });
    expect(await quoteSymbols(db)).toEqual(["BRK.B", "EUR=X", "M".repeat(20), "TSCO.LON", "^GSPC"]);
  });

  it("stores the quotes of a stopped run as one undo step and tells why it stopped", async () => {
    const db = await openDb(await open());
    const aapl = await ensureSecurity(db, { name: "Apple", symbol: "aapl" });
    const msft = await ensureSecurity(db, { name: "Microsoft", symbol: "MSFT" });
    await ensureSecurity(db, { name: "Tesco", symbol: "TSCO.LON" });
    await installUndo(db);
    const { source, asked } = provider(() => ({
      quotes: [
        { symbol: "AAPL", date: "2024-06-28", price: 210.62 },
        { symbol: "MSFT", date: "2024-06-28", price: 446.95 },
      ],
      failed: [],
      stopped: "Alpha Vantage limit reached: 25 requests per day",
    }));
    const progress: number[][] = [];
    const result = await updateQuotes(db, source, (done, total) => progress.push([done, total]));
    expect(asked).toEqual([["AAPL", "MSFT", "TSCO.LON"]]);
    expect(progress).toEqual([[3, 3]]);
    expect(result).toEqual({ saved: 2, unknown: [], failed: [], stopped: "Alpha Vantage limit reached: 25 requests per day", asked: 3 });
    expect(await db.query("SELECT security_id, date, price FROM prices ORDER BY security_id")).toEqual([
      { security_id: aapl, date: "2024-06-28", price: 210.62 },
      { security_id: msft, date: "2024-06-28", price: 446.95 },
    ]);
    expect(await undoLabel(db)).toBe("Import prices");
    await undoLast(db);
    expect(await db.query("SELECT * FROM prices")).toEqual([]);
  });

  it("stores nothing when no quote came and asks nothing without a usable symbol", async () => {
    const db = await openDb(await open());
    const { source, asked } = provider(() => ({ quotes: [], failed: [{ symbol: "AAPL", reason: "no quote for this symbol" }] }));
    expect(await updateQuotes(db, source)).toEqual({ saved: 0, unknown: [], failed: [], asked: 0 });
    expect(asked).toEqual([]);
    await ensureSecurity(db, { name: "Apple", symbol: "AAPL" });
    expect(await updateQuotes(db, source)).toEqual({ saved: 0, unknown: [], failed: [{ symbol: "AAPL", reason: "no quote for this symbol" }], asked: 1 });
  });
});
