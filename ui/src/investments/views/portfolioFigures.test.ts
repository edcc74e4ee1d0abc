import { describe, expect, it } from "vitest";
import type { AccountRow } from "../../core/accounts";
import { loadFx, setFxRate } from "../../core/fx";
import { openDb } from "../../core/openDb";
import { driverFactories } from "../../platform/testSupport";
import type { AccountGain, Holding } from "../holdings";
import { portfolioFigures } from "./portfolioFigures";
import { changePercent, costPerShare, formatShares, gainPercent } from "./portfolioText";

const account = (id: number, currency: string, balance: number): AccountRow => ({
  id,
  name: `Broker ${id}`,
  type: "investment",
  currency,
  closed: 0,
  external_id: null,
  cost_basis: "fifo",
  balance,
});

const holding = (accountId: number, securityId: number, currency: string, value: number, cost: number): Holding => ({
  accountId,
  securityId,
  currency,
  qty: 1,
  cost,
  price: value / 100,
  value,
  gain: value - cost,
  lots: [],
});

const gain = (accountId: number, amount: number) => ({ accountId, gain: amount }) as AccountGain;

// EUR at 1.5 US dollars; JPY has no rate at all.
async function converter() {
  const db = await openDb(await driverFactories[0].open());
  await setFxRate(db, "EUR", "2024-01-01", 1.5);
  return loadFx(db);
}

const usd = account(1, "USD", 5000);
const eur = account(2, "EUR", 1000);
const jpy = account(3, "JPY", 700);
const all = [usd, eur, jpy];
const hold = [holding(1, 10, "USD", 3000, 2000), holding(2, 11, "EUR", 2000, 2500), holding(3, 12, "JPY", 300, 100), holding(1, 13, "USD", 3000, 3000)];
const gains = [gain(1, 500), gain(2, 100), gain(3, 7)];

describe("portfolio figures", () => {
  it("shows one base-currency account without a suffix, its cash and realized gains as they are", async () => {
    const fx = await converter();
    const figures = portfolioFigures(hold.filter((h) => h.accountId === 1), [gains[0]], all, usd, fx, "2024-06-30");
    expect(figures).toMatchObject({ value: 6000, cost: 5000, cash: 5000, realized: 500, ownCurrency: "USD", suffix: "", missing: [] });
  });

  it("shows one foreign account's value in the base currency with a suffix, its cash and realized gains in its own", async () => {
    const fx = await converter();
    const figures = portfolioFigures([hold[1]], [gains[1]], all, eur, fx, "2024-06-30");
    expect(figures).toMatchObject({ value: 3000, cost: 3750, cash: 1000, realized: 100, ownCurrency: "EUR", suffix: " (USD)", missing: [] });
  });

  it("converts every figure of all accounts, lists the currencies without a rate, and orders holdings by base value", async () => {
    const fx = await converter();
    const figures = portfolioFigures(hold, gains, all, undefined, fx, "2024-06-30");
    // Yen without a rate count one to one: 300 yen are 300 dollars.
    expect(figures).toMatchObject({ value: 39000, cost: 18750, cash: 76500, realized: 1350, ownCurrency: "USD", suffix: " (USD)", missing: ["JPY"] });
    expect(figures.holdings.map((h) => [h.securityId, h.baseValue])).toEqual([
      [12, 30000],
      [10, 3000],
      [11, 3000],
      [13, 3000],
    ]);
  });

  it("writes shares, gain percentages and changes; a lot's cost per share in its currency's units", () => {
    const lots: [number, number, string][] = [[100, 250990, "JPY"], [10, 12995, "USD"], [0, 5, "USD"]];
    expect(lots.map(([qty, cost, cur]) => costPerShare({ qty, cost }, cur))).toEqual([2509.9, 12.995, 0]);
    expect([formatShares(1234.56789), formatShares(-0.5), formatShares(10)]).toEqual(["1,234.5679", "-0.5", "10"]);
    expect([gainPercent(125, 1000), gainPercent(-50, 400), gainPercent(5, 0), gainPercent(-1, 30000)]).toEqual(["12.5%", "-12.5%", "—", "0.0%"]);
    expect([changePercent(110, 100, 1), changePercent(90, 100, 1), changePercent(100, 100, 1), changePercent(101, 100, 2)]).toEqual([
      "+10.0%",
      "-10.0%",
      "+0.0%",
      "+1.00%",
    ]);
  });
});
