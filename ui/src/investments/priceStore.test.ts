import { describe, expect, it } from "vitest";
import { addDays } from "../core/dates";
import { driverFactories } from "../platform/testSupport";
import { undoLast } from "../core/undo";
import { installUndo, undoLabel } from "../core/undoLog";
import { investBooks } from "./investTestBooks";
import { parsePriceCsv } from "./priceCsv";
import { setPrice } from "./priceLookup";
import { deletePrice, importPrices, previewPrices, priceHistory, pricesCsv } from "./priceStore";
import { ensureSecurity } from "./securities";

const prices = (db: import("../core/db").Db) => db.query("SELECT security_id, date, price FROM prices ORDER BY security_id, date");

describe.each(driverFactories)("stored prices on the $name road", ({ open }) => {
  it("previews quotes against the securities and the prices already stored", async () => {
    const { db, security } = await investBooks(open);
    await setPrice(db, security, "2024-01-05", 10);
    const preview = await previewPrices(db, [
      { symbol: "vti", date: "2024-01-05", price: 11 },
      { symbol: "ZZZ", date: "2024-01-03", price: 1 },
      { symbol: "vti", date: "2024-01-02", price: 9 },
      { symbol: "vti", date: "2024-01-05", price: 12 },
      { symbol: "", date: "2024-01-04", price: 2 },
    ]);
    expect(preview).toEqual([
      { symbol: "", securityId: null, name: null, count: 1, first: "2024-01-04", last: "2024-01-04", lastPrice: 2, replaces: 0 },
      { symbol: "VTI", securityId: security, name: "Total Market", count: 2, first: "2024-01-02", last: "2024-01-05", lastPrice: 12, replaces: 1 },
      { symbol: "ZZZ", securityId: null, name: null, count: 1, first: "2024-01-03", last: "2024-01-03", lastPrice: 1, replaces: 0 },
    ]);
  });

  it("stores quotes as one undo step in one batch, skipping mapped-out symbols and listing unknown ones", async () => {
    const { db, security } = await investBooks(open);
    const other = await ensureSecurity(db, { name: "Other Fund" });
    await installUndo(db);
    const sent = "commands" in db.driver ? (db.driver.commands as string[]) : null;
    const before = sent?.length ?? 0;
    const result = await importPrices(
      db,
      [
        { symbol: "VTI", date: "2024-01-05", price: 10 },
        { symbol: "VTI", date: "2024-01-05", price: 10.5 },
        { symbol: "OTH", date: "2024-01-05", price: 3 },
        { symbol: "SKIP", date: "2024-01-05", price: 4 },
        { symbol: "ZZZ", date: "2024-01-05", price: 5 },
        { symbol: "", date: "2024-01-05", price: 6 },
        { symbol: "AAA", date: "2024-01-05", price: 7 },
      ],
      { OTH: other, SKIP: null },
    );
    expect(result).toEqual({ saved: 2, unknown: ["(no symbol)", "AAA", "ZZZ"] });
    expect(await prices(db)).toEqual([
      { security_id: security, date: "2024-01-05", price: 10.5 },
      { security_id: other, date: "2024-01-05", price: 3 },
    ]);
    // The quotes travel as one batch; the one run is the undo marker.
    if (sent) expect(sent.slice(before).filter((c) => c === "db_batch" || c === "db_run")).toEqual(["db_run", "db_batch"]);
    expect(await undoLabel(db)).toBe("Import prices");
    await undoLast(db);
    expect(await prices(db)).toEqual([]);
  });

  it("previews and counts one price for quotes of one security and day, whatever the case of their symbols", async () => {
    const { db, security } = await investBooks(open);
    await setPrice(db, security, "2024-01-04", 9);
    const { quotes } = parsePriceCsv("Symbol,Date,Price\nvti,2024-01-05,100\nVTI,2024-01-05,101\nVti,2024-01-04,99");
    const typed = [...quotes, { symbol: "vti", date: "2024-01-05", price: 102 }];
    expect(await previewPrices(db, typed)).toEqual([
      { symbol: "VTI", securityId: security, name: "Total Market", count: 2, first: "2024-01-04", last: "2024-01-05", lastPrice: 102, replaces: 1 },
    ]);
    expect(await importPrices(db, typed)).toEqual({ saved: 2, unknown: [] });
    expect(await prices(db)).toEqual([
      { security_id: security, date: "2024-01-04", price: 99 },
      { security_id: security, date: "2024-01-05", price: 102 },
    ]);
    const other = await ensureSecurity(db, { name: "Other Fund" });
    expect(await importPrices(db, [{ symbol: "abc", date: "2024-01-06", price: 1 }, { symbol: "ABC", date: "2024-01-06", price: 2 }, { symbol: "SKIP", date: "2024-01-06", price: 3 }], { ABC: other, skip: null })).toEqual({ saved: 1, unknown: [] });
  });

  it.each([
    ["a price that is not positive", { symbol: "VTI", date: "2024-01-05", price: 0 }, "Prices must be positive numbers"],
    ["a price that is not a number", { symbol: "VTI", date: "2024-01-05", price: Number.NaN }, "Prices must be positive numbers"],
    ["a date that does not exist", { symbol: "VTI", date: "2024-02-30", price: 1 }, "Price dates must be real dates (YYYY-MM-DD): 2024-02-30"],
    ["a date in another form", { symbol: "VTI", date: "20240205", price: 1 }, "Price dates must be real dates (YYYY-MM-DD): 20240205"],
  ])("refuses %s before writing anything", async (_, bad, message) => {
    const { db } = await investBooks(open);
    await expect(importPrices(db, [{ symbol: "VTI", date: "2024-01-04", price: 1 }, bad])).rejects.toThrow(message);
    expect(await prices(db)).toEqual([]);
  });

  it("lists the newest 500 prices of a security and deletes one as its own step", async () => {
    const { db, security } = await investBooks(open);
    await importPrices(db, Array.from({ length: 600 }, (_, i) => ({ symbol: "VTI", date: addDays("2022-01-01", i), price: 1 + i / 100 })));
    const history = await priceHistory(db, security);
    expect([history.length, history[0], history[499]]).toEqual([500, { date: addDays("2022-01-01", 599), price: 6.99 }, { date: addDays("2022-01-01", 100), price: 2 }]);
    await installUndo(db);
    await deletePrice(db, security, addDays("2022-01-01", 599));
    expect(await undoLabel(db)).toBe("Delete price");
    expect((await priceHistory(db, security, 1))[0].date).toBe(addDays("2022-01-01", 598));
  });

  it("exports every stored price in a file that reads back to the same prices", async () => {
    const { db, security } = await investBooks(open);
    const named = await ensureSecurity(db, { name: "Acme, the \"Fund\"" });
    await setPrice(db, security, "2024-01-05", 185.25);
    await setPrice(db, security, "2023-12-29", 0.1 + 0.2);
    await setPrice(db, named, "2024-01-05", 1234.5);
    await setPrice(db, security, "2023-01-03", 0.00000095);
    await setPrice(db, security, "2023-01-04", 1e21);
    const text = await pricesCsv(db);
    expect(text.split("\r\n")[0]).toBe("Symbol,Date,Price");
    expect(parsePriceCsv(text)).toEqual({
      quotes: [
        { symbol: 'ACME, THE "FUND"', date: "2024-01-05", price: 1234.5 },
        { symbol: "VTI", date: "2023-01-03", price: 0.00000095 },
        { symbol: "VTI", date: "2023-01-04", price: 1e21 },
        { symbol: "VTI", date: "2023-12-29", price: 0.30000000000000004 },
        { symbol: "VTI", date: "2024-01-05", price: 185.25 },
      ],
      warnings: [],
      needsSymbol: false,
      order: "YMD",
    });
  });
});
