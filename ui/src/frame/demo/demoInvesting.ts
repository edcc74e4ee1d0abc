// The demonstration's investing: monthly prices that drift at random, Roth contributions and buys,
// regular buys in the brokerage account, quarterly dividends (reinvested in the Roth), and two
// sales, one of a chosen lot and one by the account's lot method.

import { addDays, addMonths, monthEnd } from "../../core/dates";
import { roundHalfUp } from "../../core/money";
import { openLots } from "../../investments/holdings";
import type { InvTxnInput } from "../../investments/invTxns";
import { saveInvestmentTxn } from "../../investments/investmentTxns";
import { setPrice } from "../../investments/priceLookup";
import { ensureSecurity } from "../../investments/securities";
import { type DemoBook, demoMonths, transferTo, writeDemoTxn } from "./demoBook";
import { type DemoSymbol, demoSecurities } from "./demoBooks";
import { demoPick } from "./seededRandom";

/** The securities' ids and the price each had in every month of the demonstration. */
export interface DemoMarket {
  securityId(symbol: DemoSymbol): number;
  /** The price of the date's month, in dollars. */
  priceOn(symbol: DemoSymbol, date: string): number;
}

const aaplFee = 495;
const dividendOf = new Map(demoSecurities.map((s) => [s.symbol, s.dividend]));

/** Creates the securities and stores a price for each at every month's end (today for this month). */
export async function writeDemoPrices(book: DemoBook): Promise<DemoMarket> {
  const ids = new Map<DemoSymbol, number>();
  const prices = new Map<DemoSymbol, Map<string, number>>();
  const thisMonth = book.today.slice(0, 7);
  for (const security of demoSecurities) {
    const id = await ensureSecurity(book.db, security);
    const monthly = new Map<string, number>();
    let price: number = security.startPrice;
    for (const month of demoMonths(book)) {
      price = roundHalfUp(price * (1 + security.drift + (book.draw() - 0.5) * 2 * security.volatility) * 100) / 100;
      monthly.set(month.slice(0, 7), price);
      await setPrice(book.db, id, month.slice(0, 7) === thisMonth ? book.today : monthEnd(month), price);
    }
    ids.set(security.symbol, id);
    prices.set(security.symbol, monthly);
  }
  return {
    securityId: (symbol) => ids.get(symbol) as number,
    priceOn: (symbol, date) => prices.get(symbol)?.get(date.slice(0, 7)) as number,
  };
}

export async function writeDemoInvesting(book: DemoBook, market: DemoMarket): Promise<void> {
  const { db, start, today } = book;
  const fidelity = book.account("Fidelity Brokerage");
  const roth = book.account("Vanguard Roth IRA");
  const entry = (accountId: number, date: string, symbol: DemoSymbol, fields: Omit<InvTxnInput, "accountId" | "date" | "securityId">) =>
    saveInvestmentTxn(db, { accountId, date, securityId: market.securityId(symbol), ...fields });
  const buy = (accountId: number, date: string, symbol: DemoSymbol, qty: number) =>
    entry(accountId, date, symbol, { action: "buy", qty, price: market.priceOn(symbol, date), fee: symbol === "AAPL" ? aaplFee : 0 });
  const openShares = async (accountId: number, symbol: DemoSymbol, date: string) =>
    (await openLots(db, accountId, market.securityId(symbol), date)).reduce((total, lot) => total + lot.qty, 0);

  const contribution = addDays(start, 10);
  for (const date of [contribution, addMonths(contribution, 12)]) {
    await writeDemoTxn(book, transferTo(book.account("Ally Savings"), date, "Roth contribution", roth, -700000));
  }

  for (let date = addDays(start, 14), x = 0; date <= today; date = addMonths(date, 2), x++) {
    await writeDemoTxn(book, transferTo(book.account("Chase Checking"), addDays(date, -2), "Transfer to Fidelity", fidelity, -150000));
    const symbol = demoPick(book.draw, ["VTI", "VTI", "VXUS", "BND"] as const);
    await buy(fidelity, date, symbol, Math.max(1, Math.floor(1300 / market.priceOn(symbol, date))));
    // The books end today: a buy of the day after waits, as every other entry does.
    const aaplDay = addDays(date, 1);
    if (x % 3 === 0 && aaplDay <= today) await buy(fidelity, aaplDay, "AAPL", 5);
  }

  const rothBuy = addDays(start, 15);
  await buy(roth, rothBuy, "VTSAX", 60);
  await buy(roth, addMonths(rothBuy, 12), "VTSAX", 55);

  for (let quarter = addMonths(start, 2); addDays(quarter, 24) <= today; quarter = addMonths(quarter, 3)) {
    const date = addDays(quarter, 24);
    for (const symbol of ["VTI", "VXUS", "BND", "AAPL"] as const) {
      const shares = await openShares(fidelity, symbol, date);
      const amount = roundHalfUp(shares * market.priceOn(symbol, date) * (dividendOf.get(symbol) as number) * 100);
      if (shares !== 0) await entry(fidelity, date, symbol, { action: "div", amount });
    }
    const shares = await openShares(roth, "VTSAX", date);
    const price = market.priceOn("VTSAX", date);
    const amount = roundHalfUp(shares * price * (dividendOf.get("VTSAX") as number) * 100);
    const qty = roundHalfUp((amount / 100 / price) * 1000) / 1000;
    if (shares !== 0) await entry(roth, date, "VTSAX", { action: "reinv", amount, qty, price });
  }

  const lotSale = addMonths(today, -4);
  const aaplLots = await openLots(db, fidelity, market.securityId("AAPL"), lotSale);
  if (aaplLots.length > 0) {
    const dearest = aaplLots.reduce((best, lot) => (lot.cost / lot.qty > best.cost / best.qty ? lot : best));
    await entry(fidelity, lotSale, "AAPL", {
      action: "sell",
      qty: 5,
      price: market.priceOn("AAPL", lotSale),
      fee: aaplFee,
      lots: [{ lotId: dearest.id, qty: 5 }],
      memo: "Specific lot: highest cost",
    });
  }
  const methodSale = addMonths(today, -2);
  await entry(fidelity, methodSale, "VTI", { action: "sell", qty: 4, price: market.priceOn("VTI", methodSale) });
}
