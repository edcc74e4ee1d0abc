import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { productToMinor } from "../core/decimalProduct";
import { saveTransaction } from "../core/transactions";
import { toMinor } from "../core/money";
import { driverFactories } from "../platform/testSupport";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { accountHoldingValues } from "./accountHoldingValues";
import { holdingsAndGains, holdingValuesAt, investmentAccountIds, loadHoldings, realizedGains } from "./holdings";
import { applyHoldingAdjustments, compareHoldings } from "./holdingsMatch";
import { investBooks, writeEntries } from "./investTestBooks";
import { saveInvestmentTxn } from "./investmentTxns";
import { computeLots, loadLotInputs } from "./lots";
import { priceLookup, pricesOn, setPrice } from "./priceLookup";
import { priceHistory } from "./priceStore";
import { ensureSecurity, findSecurity, listSecurities, matchSecurity } from "./securities";

describe.each(driverFactories)("securities, prices and holdings on the $name road", ({ open }) => {
  it("finds securities by symbol in any case, adopts a symbol for a name, and duplicates under a new symbol", async () => {
    const { db } = await investBooks(open);
    const named = await ensureSecurity(db, { name: "Acme Fund" });
    expect(await ensureSecurity(db, { name: " acme fund ", symbol: " acme " })).toBe(named);
    expect(await ensureSecurity(db, { symbol: "ACME" })).toBe(named);
    const other = await ensureSecurity(db, { name: "Acme Fund", symbol: "ACMX", type: "Fund" });
    expect(other).not.toBe(named);
    expect(await findSecurity(db, { symbol: "acmx" })).toBe(other);
    expect(await findSecurity(db, { name: "Nothing" })).toBeNull();
    expect(await ensureSecurity(db, {})).toBe(await ensureSecurity(db, { name: "unknown" }));
    expect((await listSecurities(db)).map((s) => [s.name, s.symbol])).toEqual([
      ["Acme Fund", "ACMX"],
      ["Unknown", null],
      ["Total Market", "VTI"],
      ["Acme Fund", "acme"],
    ]);
  });

  it("matches securities in memory as the lookup in the file does", async () => {
    const { db } = await investBooks(open);
    for (const [name, symbol] of [["Zeta", "ÉTF"], ["alpha", null], ["Beta", "ALPHA"], ["ALPHA", "AL"], ["Étoile", null], ["Gamma", "beta"]]) {
      await db.run("INSERT INTO securities (name, symbol) VALUES (?,?)", [name, symbol]);
    }
    // Listed out of id order, so that the lowest id must be chosen, not the first listed.
    const securities = (await listSecurities(db)).reverse();
    const keys = [
      { symbol: "alpha" },
      { symbol: " Al ", name: "Beta" },
      { name: " Alpha " },
      { name: "beta" },
      { name: "étf" },
      { name: "ÉTF" },
      { name: "étoile" },
      { symbol: "none", name: "gamma" },
      { symbol: "vti" },
      { name: "Nothing" },
      {},
    ];
    for (const key of keys) expect([key, matchSecurity(securities, key)]).toEqual([key, await findSecurity(db, key)]);
  });

  it("looks prices up on or before a date; a stored price beats a trade price of the same day; a zero trade price never counts", async () => {
    const books = await investBooks(open);
    const other = await createAccount(books.db, { name: "Other", type: "investment" });
    await writeEntries(books, [["2024-01-05", "buy", 10, 1000]]);
    await saveInvestmentTxn(books.db, { accountId: other, date: "2024-01-10", action: "buy", securityId: books.security, qty: 1, price: 12, amount: 1200 });
    await saveInvestmentTxn(books.db, { accountId: other, date: "2024-01-12", action: "sell", securityId: books.security, qty: 1, amount: 0 });
    await setPrice(books.db, books.security, "2024-01-10", 11);
    await setPrice(books.db, books.security, "2024-01-20", 13);
    await setPrice(books.db, books.security, "2024-01-20", 14);
    // Of two trades on one day the one entered last counts.
    const bond = await ensureSecurity(books.db, { symbol: "BND", name: "Bonds" });
    for (const [action, price] of [["buy", 71], ["sell", 72]] as const) {
      await saveInvestmentTxn(books.db, { accountId: other, date: "2024-01-15", action, securityId: bond, qty: 1, price });
    }
    const lookup = await priceLookup(books.db);
    const dates = ["2024-01-04", "2024-01-05", "2024-01-10", "2024-01-15", "2024-02-01"];
    expect(dates.map((d) => lookup(books.security, d))).toEqual([0, 1, 11, 11, 14]);
    expect(lookup(999, "2024-02-01")).toBe(0);
    // Valuing at one date reads one price per security and finds what the lookup finds.
    for (const date of dates) {
      const prices = await pricesOn(books.db, date);
      expect([books.security, bond, 999].map((id) => prices.get(id) ?? 0)).toEqual([books.security, bond, 999].map((id) => lookup(id, date)));
    }
  });

  it("adjusts a trade price taken for a later date by the splits in between, once for a split entered in two accounts", async () => {
    const books = await investBooks(open);
    const other = await createAccount(books.db, { name: "Other", type: "investment" });
    const entry = (accountId: number, date: string, action: "buy" | "split", qty: number, price?: number) =>
      saveInvestmentTxn(books.db, { accountId, date, action, securityId: books.security, qty, price, amount: price === undefined ? 0 : qty * price * 100 });
    await entry(books.account, "2026-01-05", "buy", 100, 10);
    await entry(books.account, "2026-02-01", "split", 2);
    await entry(other, "2026-02-01", "split", 2);
    await entry(books.account, "2026-03-01", "split", 3);
    await entry(other, "2026-04-01", "buy", 1, 4.5);
    await entry(books.account, "2026-05-01", "split", 0);

    const lookup = await priceLookup(books.db);
    const cases: [string, number][] = [
      ["2026-01-31", 10],
      ["2026-02-01", 5],
      ["2026-03-15", 10 / 6],
      ["2026-04-01", 4.5],
      ["2026-06-01", 4.5],
    ];
    for (const [date, price] of cases) {
      expect([date, lookup(books.security, date), (await pricesOn(books.db, date)).get(books.security)]).toEqual([date, price, price]);
    }
    // 200 shares after the split are worth 1,000.00, not 2,000.00 at the trade's own price.
    const [held] = await loadHoldings(books.db, books.account, "2026-02-15");
    expect([held.qty, held.price, held.value, held.gain]).toEqual([200, 5, 100000, 0]);
    expect((await holdingValuesAt(books.db, ["2026-02-15", "2026-01-15"])).get(books.account)).toEqual([100000, 100000]);
  });

  // 10 shares bought at 100.00 on 2025-01-02, split two-for-one on 2025-06-01 and three-for-one on 2025-08-01.
  it.each([
    // stored on, stored price, valued on, shares then, price per share then
    ["2025-05-01", 120, "2025-05-31", 10, 120],
    ["2025-05-01", 120, "2025-06-01", 20, 60],
    ["2025-05-01", 120, "2025-07-15", 20, 60],
    ["2025-05-01", 120, "2025-09-01", 60, 20],
    // A quote of the split's own day is in the new shares already.
    ["2025-06-01", 61, "2025-07-15", 20, 61],
    ["2025-07-01", 66, "9999-12-31", 60, 22],
  ])("divides the price stored for %s (%d) by the splits up to %s: %d shares at %d", async (storedOn, stored, date, shares, price) => {
    const books = await investBooks(open);
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2025-01-02", action: "buy", securityId: books.security, qty: 10, price: 100, amount: 100000 });
    for (const [day, ratio] of [["2025-06-01", 2], ["2025-08-01", 3]] as const) {
      await saveInvestmentTxn(books.db, { accountId: books.account, date: day, action: "split", securityId: books.security, qty: ratio });
    }
    await setPrice(books.db, books.security, storedOn, stored);
    const value = shares * price * 100;
    const lookup = await priceLookup(books.db);
    const [held] = await loadHoldings(books.db, books.account, date);
    expect([lookup(books.security, date), (await pricesOn(books.db, date)).get(books.security), held.qty, held.price, held.value]).toEqual([price, price, shares, price, value]);
    expect((await holdingValuesAt(books.db, [date])).get(books.account)).toEqual([value]);
    expect(await priceHistory(books.db, books.security)).toEqual([{ date: storedOn, price: stored }]);
  });

  it("values shares after a split with an older stored price in the portfolio and the sidebar alike", async () => {
    const books = await investBooks(open);
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2025-01-02", action: "buy", securityId: books.security, qty: 10, price: 100, amount: 100000 });
    await setPrice(books.db, books.security, "2025-05-01", 120);
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2025-06-01", action: "split", securityId: books.security, qty: 2 });
    const { holdings } = await holdingsAndGains(books.db, "2025-01-01", "2025-12-31");
    expect(holdings.map((h) => [h.qty, h.price, h.value, h.gain])).toEqual([[20, 60, 120000, 20000]]);
    expect([...(await accountHoldingValues(books.db))]).toEqual([[books.account, 120000]]);
  });

  it("values holdings in each account's currency, in id order, at the newest price", async () => {
    const books = await investBooks(open, "fifo", "JPY");
    const usd = await createAccount(books.db, { name: "A Checking", type: "checking", currency: "EUR" });
    const bond = await ensureSecurity(books.db, { symbol: "BND", name: "Bonds" });
    await writeEntries(books, [
      ["2024-01-05", "buy", 10, 15000],
      ["2024-01-06", "shrsin", 3, 0],
    ]);
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2024-01-07", action: "shrsin", securityId: bond, qty: 2, amount: 500 });
    await saveInvestmentTxn(books.db, { accountId: usd, date: "2024-01-07", action: "shrsin", securityId: bond, qty: 2.5, amount: 300 });
    await setPrice(books.db, books.security, "2030-01-01", 1600.4);
    expect(await investmentAccountIds(books.db)).toEqual([books.account]);
    const holdings = await loadHoldings(books.db);
    expect(holdings.map((h) => [h.accountId, h.securityId, h.currency, h.qty, h.cost, h.price, h.value, h.gain])).toEqual([
      [books.account, books.security, "JPY", 13, 15000, 1600.4, 20805, 5805],
      [books.account, bond, "JPY", 2, 500, 0, 0, -500],
    ]);
    // An account of another type holding positions is valued in its own currency.
    const [held] = await loadHoldings(books.db, usd, "2024-12-31");
    expect([held.currency, held.qty, held.value, held.gain]).toEqual(["EUR", 2.5, 0, -300]);
    await setPrice(books.db, bond, "2024-06-01", 10.01);
    expect((await loadHoldings(books.db, usd, "2024-12-31"))[0].value).toBe(2503);
  });

  it("values shares × price exactly, halves up, in the holdings and at dates alike", async () => {
    const books = await investBooks(open);
    await writeEntries(books, [["2024-01-05", "buy", 5.1, 200000]]);
    await setPrice(books.db, books.security, "2024-06-01", 450.25);
    expect((await loadHoldings(books.db))[0].value).toBe(229628);
    expect((await holdingValuesAt(books.db, ["2024-12-31"])).get(books.account)).toEqual([229628]);
  });

  it("realizes the gains of a period from lots bought years before, not a sale of the previous 31 December; one replay gives holdings and gains alike", async () => {
    const books = await investBooks(open);
    const ids = await writeEntries(books, [
      ["2019-05-01", "buy", 10, 1000],
      ["2023-12-31", "sell", 2, 500],
      ["2024-03-01", "sell", 3, 900],
      ["2025-01-01", "sell", 1, 100],
    ]);
    const gains = await realizedGains(books.db, "2024-01-01", "2024-12-31");
    expect(gains.map((g) => [g.accountId, g.sellId, g.lotId, g.qty, g.proceeds, g.cost, g.gain, g.longTerm])).toEqual([
      [books.account, ids[2], ids[0], 3, 900, 300, 600, true],
    ]);
    const other = await createAccount(books.db, { name: "Other", type: "investment" });
    await saveInvestmentTxn(books.db, { accountId: other, date: "2024-02-01", action: "buy", securityId: books.security, qty: 2, amount: 300 });
    await saveInvestmentTxn(books.db, { accountId: other, date: "2024-07-01", action: "sell", securityId: books.security, qty: 1, amount: 200 });
    for (const accountId of [undefined, books.account]) {
      expect(await holdingsAndGains(books.db, "2024-01-01", "2024-12-31", accountId)).toEqual({
        holdings: await loadHoldings(books.db, accountId),
        gains: await realizedGains(books.db, "2024-01-01", "2024-12-31", accountId),
      });
    }
  });

  it("compares holdings with a statement and adjusts them without moving cash", async () => {
    const books = await investBooks(open);
    const gone = await ensureSecurity(books.db, { symbol: "OLD", name: "Old Fund" });
    await writeEntries(books, [["2024-01-05", "buy", 10, 1000]]);
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2024-01-05", action: "buy", securityId: gone, qty: 4, amount: 400 });
    await setPrice(books.db, books.security, "2024-01-31", 120);
    const cash = await books.db.get("SELECT balance_cached AS b FROM accounts WHERE id = ?", [books.account]);
    const diffs = await compareHoldings(books.db, books.account, [
      { security: "Total Market", symbol: "VTI", qty: 8 },
      { security: "Total Market", symbol: "vti", qty: 4.000001 },
      { security: "New Fund", symbol: "NEW", qty: 5 },
      { security: "Dust Fund", qty: 0.0000001 },
    ]);
    expect(diffs).toEqual([
      { securityId: null, name: "New Fund", symbol: "NEW", have: 0, want: 5, diff: 5 },
      { securityId: gone, name: "Old Fund", symbol: "OLD", have: 4, want: 0, diff: -4 },
      { securityId: books.security, name: "Total Market", symbol: "VTI", have: 10, want: 12.000001, diff: 2.000001 },
    ]);
    // An emptied or impossible date would write entries dated "" (a shares-in becomes the oldest lot).
    for (const bad of ["", "2024-02-30", "2/1/2024"]) {
      await expect(applyHoldingAdjustments(books.db, books.account, diffs, bad)).rejects.toThrow("Invalid date");
    }
    expect(await books.db.get("SELECT COUNT(*) AS n FROM inv_txns")).toEqual({ n: 2 });
    await applyHoldingAdjustments(books.db, books.account, diffs, "2024-02-01");
    const entries = await books.db.query<{ action: string; security_id: number; qty: number; amount: number; memo: string }>(
      "SELECT action, security_id, qty, amount, memo FROM inv_txns WHERE date = '2024-02-01' ORDER BY id",
    );
    const created = await findSecurity(books.db, { symbol: "NEW" });
    const memo = "Adjustment to match holdings";
    expect(entries).toEqual([
      { action: "shrsin", security_id: created, qty: 5, amount: 0, memo },
      { action: "shrsout", security_id: gone, qty: 4, amount: 0, memo },
      { action: "shrsin", security_id: books.security, qty: 2.000001, amount: toMinor(2.000001 * 120), memo },
    ]);
    expect(await books.db.get("SELECT balance_cached AS b FROM accounts WHERE id = ?", [books.account])).toEqual(cash);
    expect(await compareHoldings(books.db, books.account, [
      { security: "Total Market", symbol: "VTI", qty: 12.000001 },
      { security: "New Fund", symbol: "NEW", qty: 5.0000001 },
    ])).toEqual([]);
  });

  it("reads the sidebar's holding values after a change that first asked for them rolled back", async () => {
    const books = await investBooks(open);
    await writeEntries(books, [["2024-01-05", "buy", 10, 1000]]);
    const failing = books.db.tx(async (t) => {
      await accountHoldingValues(t);
      throw new Error("rolled back");
    });
    await expect(failing).rejects.toThrow("rolled back");
    expect([...(await accountHoldingValues(books.db))]).toEqual([[books.account, 1000]]);
  });

  it("keeps the sidebar's holding values until the investment data changes, undo included", async () => {
    const books = await investBooks(open);
    await installUndo(books.db);
    await writeEntries(books, [["2024-01-05", "buy", 10, 1000]]);
    const first = await accountHoldingValues(books.db);
    expect([...first]).toEqual([[books.account, 1000]]);
    await saveTransaction(books.db, { accountId: books.account, date: "2024-01-06", splits: [{ amount: 500 }] });
    expect(await accountHoldingValues(books.db)).toBe(first);
    await books.db.tx((t) => setPrice(t, books.security, "2024-02-01", 150));
    expect([...(await accountHoldingValues(books.db))]).toEqual([[books.account, 150000]]);
    await undoLast(books.db);
    expect([...(await accountHoldingValues(books.db))]).toEqual([[books.account, 1000]]);
    await books.db.run("UPDATE accounts SET currency = 'JPY' WHERE id = ?", [books.account]);
    expect([...(await accountHoldingValues(books.db))]).toEqual([[books.account, 10]]);
  });
});

describe("market values at dates", () => {
  const [browser] = driverFactories;

  it("one replay read at each date gives what a replay per date gives", async () => {
    const entry = fc.record({
      day: fc.integer({ min: 0, max: 700 }),
      action: fc.constantFrom("buy", "buy", "sell", "split", "shrsout", "reinv", "retcap"),
      security: fc.integer({ min: 0, max: 2 }),
      qty: fc.integer({ min: 1, max: 3_000_000 }).map((n) => n / 100_000),
      amount: fc.integer({ min: 0, max: 100_000 }),
    });
    const book = fc.record({
      entries: fc.array(entry, { minLength: 5, maxLength: 40 }),
      prices: fc.array(fc.record({ day: fc.integer({ min: 0, max: 700 }), security: fc.integer({ min: 0, max: 2 }), price: fc.integer({ min: 1, max: 50_000 }).map((n) => n / 100) }), { maxLength: 30 }),
      dates: fc.array(fc.integer({ min: -30, max: 760 }), { minLength: 1, maxLength: 12 }),
    });
    const dayOf = (n: number) => new Date(Date.UTC(2023, 0, 1) + n * 86_400_000).toISOString().slice(0, 10);
    await fc.assert(
      fc.asyncProperty(book, fc.constantFrom<"fifo" | "average">("fifo", "average"), async ({ entries, prices, dates }, method) => {
        const books = await investBooks(browser.open, method, "JPY");
        const securities = [books.security, await ensureSecurity(books.db, { symbol: "B" }), await ensureSecurity(books.db, { symbol: "C" })];
        for (const e of entries) {
          const qty = e.action === "split" ? [0.5, 1.5, 2][e.qty % 3 | 0] : e.qty;
          await saveInvestmentTxn(books.db, { accountId: books.account, date: dayOf(e.day), action: e.action as never, securityId: securities[e.security], qty, amount: e.amount });
        }
        for (const p of prices) await setPrice(books.db, securities[p.security], dayOf(p.day), p.price);
        const asked = dates.map(dayOf);
        const values = await holdingValuesAt(books.db, asked);
        const lookup = await priceLookup(books.db);
        const { txns, picks } = await loadLotInputs(books.db, books.account);
        const perDate = asked.map((date) => {
          let value = 0;
          for (const [security, lots] of computeLots(txns, picks, date, method).open) {
            value += productToMinor(lots.reduce((s, l) => s + l.qty, 0), lookup(security, date), "JPY");
          }
          return value;
        });
        expect(values).toEqual(new Map([[books.account, perDate]]));
      }),
      { numRuns: 25 },
    );
  });
});
