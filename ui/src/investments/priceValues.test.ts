import { describe, expect, it } from "vitest";
import { driverFactories } from "../platform/testSupport";
import { accountHoldingValues } from "./accountHoldingValues";
import { holdingValuesAt, loadHoldings } from "./holdings";
import { investBooks, writeEntries } from "./investTestBooks";
import { type PriceQuote, parsePriceCsv } from "./priceCsv";
import { setPrice } from "./priceLookup";
import { importPrices } from "./priceStore";
import type { QuoteProvider } from "./quoteProvider";
import { updateQuotes } from "./quoteRun";
import { ensureSecurity } from "./securities";
import { saveTypedPrices } from "./views/priceEntry";

const huge = `1${"0".repeat(308)}`;
const tenShares = "the 10 shares held would be worth more than the largest amount kept (90,071,992,547,409.91)";
const oneShare = "one share would be worth more than the largest amount kept (90,071,992,547,409.91)";

/** A provider that answers these quotes, whatever it is asked. */
const quoting = (quotes: PriceQuote[]): QuoteProvider => ({ id: "test", name: "Test", latest: async () => ({ quotes, failed: [] }) });

type Road = "price file" | "price dialog";

describe.each(driverFactories)("prices too large to value the shares held, on the $name road", ({ open }) => {
  /** 10 shares of VTI held; BND held by no one. */
  async function books() {
    const held = await investBooks(open);
    await writeEntries(held, [["2024-01-02", "buy", 10, 100000]]);
    const bond = await ensureSecurity(held.db, { symbol: "BND", name: "Bonds" });
    return { ...held, bond };
  }

  async function store(road: Road, db: import("../core/db").Db, symbol: string, price: string, securityId: number) {
    if (road === "price file") return importPrices(db, parsePriceCsv(`Symbol,Date,Price\n${symbol},2024-06-14,${price}`).quotes);
    return db.tx((t) => saveTypedPrices(t, "06/14/2024", new Map([[securityId, price]])), "Update prices");
  }

  it.each<[Road, string, string, string | null]>([
    ["price file", "VTI", huge, `The price 1e+308 of VTI is too large: ${tenShares}`],
    ["price dialog", "VTI", huge, `The price 1e+308 of VTI is too large: ${tenShares}`],
    ["price file", "VTI", "10000000000000", `The price 10000000000000 of VTI is too large: ${tenShares}`],
    ["price dialog", "BND", "100000000000000", `The price 100000000000000 of BND is too large: ${oneShare}`],
    ["price file", "VTI", "9000000000000", null],
    ["price dialog", "BND", "90000000000000", null],
  ])("the %s weighs a price of %s against the shares held (case %#)", async (road, symbol, price, refusal) => {
    const { db, security, bond } = await books();
    const stored = store(road, db, symbol, price, symbol === "VTI" ? security : bond);
    if (refusal === null) {
      await stored;
      expect(await db.query("SELECT price FROM prices")).toEqual([{ price: Number(price) }]);
    } else {
      await expect(stored).rejects.toThrow(refusal);
      expect(await db.query("SELECT * FROM prices")).toEqual([]);
    }
  });

  it("fails the quote run's symbols whose quotes are too large, in words, and stores the others", async () => {
    const { db, bond } = await books();
    const result = await updateQuotes(db, quoting([{ symbol: "BND", date: "2024-06-14", price: 72.5 }, { symbol: "VTI", date: "2024-06-14", price: Number(huge) }]));
    expect(result).toEqual({ saved: 1, unknown: [], failed: [{ symbol: "VTI", reason: `The price 1e+308 of VTI is too large: ${tenShares}` }], asked: 2 });
    expect(await db.query("SELECT security_id, price FROM prices")).toEqual([{ security_id: bond, price: 72.5 }]);
  });

  it("values the shares at nothing where a stored price makes them worth more than can be kept, never ∞", async () => {
    const { db, account, security } = await books();
    await setPrice(db, security, "2024-06-14", 1e308);
    expect((await loadHoldings(db)).map((h) => [h.qty, h.price, h.value])).toEqual([[10, 0, 0]]);
    expect(await holdingValuesAt(db, ["2024-06-13", "2024-06-14"])).toEqual(new Map([[account, [100000, 0]]]));
    expect(await accountHoldingValues(db)).toEqual(new Map([[account, 0]]));
  });
});
