import { describe, expect, it } from "vitest";
import { driverFactories } from "../../platform/testSupport";
import { investBooks } from "../investTestBooks";
import { priceHistory } from "../priceStore";
import { ensureSecurity } from "../securities";
import { saveTypedPrices, typedChange } from "./priceEntry";
import { historyChange, historyPrice } from "./priceHistoryText";

describe("typed prices", () => {
  it.each([
    ["110", 100, "+10.0%"],
    ["90", 100, "-10.0%"],
    ["100", 100, "+0.0%"],
    ["$1,100", 1000, "+10.0%"],
    ["110", undefined, ""],
    ["110", 0, ""],
    ["0", 100, ""],
    ["abc", 100, ""],
    [undefined, 100, ""],
  ])("%s against a held price of %s changes by %s", (typed, held, change) => {
    expect(typedChange(typed, held)).toBe(change);
  });

  it.each([
    [185.25, "185.25"],
    [185.123, "185.123"],
    [185.1234, "185.1234"],
    [185, "185.00"],
    [0.1, "0.10"],
    [2695.5, "2,695.50"],
  ])("writes the stored price %s as %s", (price, text) => {
    expect(historyPrice(price)).toBe(text);
  });

  it("writes the change from the next older price, none for the oldest", () => {
    expect([historyChange(101, 100), historyChange(99, 100), historyChange(100, 100), historyChange(100, undefined)]).toEqual([
      "+1.00%",
      "-1.00%",
      "+0.00%",
      "",
    ]);
  });
});

describe.each(driverFactories)("saving typed prices on the $name road", ({ open }) => {
  it("stores every typed price on the month-first date, or none when one is no price or the date is unreadable", async () => {
    const books = await investBooks(open);
    const bond = await ensureSecurity(books.db, { symbol: "BND", name: "Bonds" });
    const save = (date: string, typed: [number, string][]) => books.db.tx((t) => saveTypedPrices(t, date, new Map(typed)), "Update prices");
    await expect(save("06/15/2024", [[bond, "72.5"], [books.security, "abc"]])).rejects.toThrow("“abc” is not a price");
    await expect(save("06/15/2024", [[books.security, "0"]])).rejects.toThrow("“0” is not a price");
    await expect(save("15/06/2024", [[books.security, "200"]])).rejects.toThrow("Invalid date");
    await expect(save("2024-06-155", [[books.security, "200"]])).rejects.toThrow("Invalid date");
    expect(await books.db.query("SELECT * FROM prices")).toEqual([]);
    await save("06/15/2024", [[bond, "72,50"], [books.security, " "]]);
    expect(await priceHistory(books.db, bond)).toEqual([{ date: "2024-06-15", price: 72.5 }]);
    expect(await priceHistory(books.db, books.security)).toEqual([]);
  });
});
