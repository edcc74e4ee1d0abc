import { describe, expect, it } from "vitest";
import { baseCurrency, setBaseCurrency } from "./currencies";
import type { Db } from "./db";
import { listFxRates, loadFx, setFxRate } from "./fx";
import { openDb } from "./openDb";
import { driverFactories } from "../platform/testSupport";

async function fresh(): Promise<Db> {
  return openDb(await driverFactories[0].open());
}

describe("base currency and rates", () => {
  it("defaults to USD and stores codes upper-cased", async () => {
    const db = await fresh();
    expect(await baseCurrency(db)).toBe("USD");
    await setBaseCurrency(db, "gbp");
    expect(await baseCurrency(db)).toBe("GBP");
    await setFxRate(db, "eur", "2024-01-01", 1.1);
    await setFxRate(db, "EUR", "2024-01-01", 1.2);
    expect(await listFxRates(db)).toEqual([{ currency: "EUR", date: "2024-01-01", rate: 1.2 }]);
  });

  it.each([0, -1, Number.NaN, Infinity, Number("1e999"), "1.2" as unknown as number, undefined as unknown as number])(
    "refuses the rate %s",
    async (rate) => {
      await expect(setFxRate(await fresh(), "EUR", "2024-01-01", rate)).rejects.toThrow("Exchange rate must be positive");
    },
  );
});

describe("FxConverter", () => {
  it("counts a currency without rates one to one and reports it missing", async () => {
    const fx = await loadFx(await fresh());
    expect(fx.toBase(1000, "JPY")).toBe(100000);
    expect([...fx.missing]).toEqual(["JPY"]);
  });

  it.each([
    ["2024-01-15", 1.1],
    ["2024-02-01", 1.2],
    ["2023-12-31", 1.1],
    ["2024-03-01", 1.2],
    [undefined, 1.1],
  ])("uses the rate in force on %s", async (date, rate) => {
    const db = await fresh();
    await setFxRate(db, "EUR", "2024-01-01", 1.1);
    await setFxRate(db, "EUR", "2024-02-01", 1.2);
    await setFxRate(db, "USD", "2024-01-01", 3);
    const fx = await loadFx(db);
    expect(fx.rate("EUR", date)).toBe(rate);
    expect(fx.rate("USD", date)).toBe(1);
    expect(fx.missing.size).toBe(0);
  });

  it("converts through the base with the digits of each currency, halves toward +infinity", async () => {
    const db = await fresh();
    await setFxRate(db, "EUR", "2024-01-01", 1.25);
    await setFxRate(db, "JPY", "2024-01-01", 0.0067);
    await setFxRate(db, "BHD", "2024-01-01", 2.5);
    const fx = await loadFx(db);
    expect(fx.toBase(1000, "EUR", "2024-06-01")).toBe(1250);
    expect(fx.toBase(-2, "EUR", "2024-06-01")).toBe(-2);
    expect(fx.toBase(1001, "BHD", "2024-06-01")).toBe(250);
    expect(fx.convert(10000, "EUR", "JPY", "2024-06-01")).toBe(18657);
    expect(fx.convert(12345, "USD", "USD")).toBe(12345);
    expect(fx.toBase(0.5, "USD")).toBe(0.5);
  });
});
