import { describe, expect, it } from "vitest";
import { driverFactories } from "../../platform/testSupport";
import { investBooks, writeEntries } from "../investTestBooks";
import { loadHoldings, realizedGains } from "../holdings";
import { saveInvestmentTxn } from "../investmentTxns";
import { ensureSecurity, listSecurities } from "../securities";
import { oversellQuestion } from "./oversellQuestion";
import {
  autoAmount,
  blankInvestmentForm,
  formSecurityId,
  type InvestmentForm,
  knownSecurity,
  lotPicks,
  readInvestmentForm,
  saveInvestmentForm,
} from "./investmentForm";

const form = (changes: Partial<InvestmentForm>): InvestmentForm => ({ ...blankInvestmentForm("2025-06-01"), symbol: "VTI", ...changes });
const buy = form({ qty: "10", price: "12.5", fee: "4.95" });

describe("the investment entry form", () => {
  it.each([
    ["USD", buy, 12995],
    ["JPY", buy, 130],
    ["USD", { ...buy, amount: "100" }, 10000],
    ["USD", { ...buy, amount: "a lot" }, 12995],
    ["USD", { ...buy, action: "sell" as const }, 12005],
    ["USD", { ...buy, action: "reinv" as const }, 12500],
    ["BHD", { ...buy, fee: "" }, 125000],
    // Shares × price rounded exactly, halves up, as by hand.
    ["USD", { ...buy, qty: "5.1", price: "450.25", fee: "" }, 229628],
    ["USD", { ...buy, action: "sell" as const, qty: "5.1", price: "450.25", fee: "" }, 229628],
    ["USD", { ...buy, qty: "3", price: "1.005", fee: "" }, 302],
    ["USD", { ...buy, action: "sell" as const, qty: "3", price: "1.005", fee: "0.01" }, 301],
  ])("works the amount out in %s", (cur, typed, minor) => {
    expect(autoAmount(typed, cur)).toBe(minor);
  });

  it.each([
    ["03/04/2025", "2025-03-04"],
    ["2025-03-04", "2025-03-04"],
    ["3/4/25", "2025-03-04"],
  ])("reads the date %s month first", (date, stored) => {
    expect(readInvestmentForm(form({ date }), "USD").entry.date).toBe(stored);
  });

  it.each([
    ["no date", { date: "" }, "Date and security are required"],
    ["an impossible date", { date: "02/30/2025" }, "Date and security are required"],
    ["a date typed one digit too long", { date: "2025-03-045" }, "Date and security are required"],
    ["a blank symbol", { symbol: "  " }, "Date and security are required"],
    ["a split without a ratio", { action: "split" as const, qty: "" }, "Ratio must be above 0"],
    ["a split of ratio 0", { action: "split" as const, qty: "0" }, "Ratio must be above 0"],
    ["a negative split", { action: "split" as const, qty: "-2" }, "Ratio must be above 0"],
  ])("refuses %s", (_, changes, message) => {
    expect(() => readInvestmentForm(form(changes), "USD")).toThrow(message);
  });

  it("reads every value, also of the fields the action hides, in the account's currency", () => {
    const read = readInvestmentForm(form({ action: "div", symbol: " vti ", qty: "3", price: "x", fee: "4.95", amount: "12.6", memo: "" }), "JPY");
    expect(read).toEqual({
      symbol: "VTI",
      name: "VTI",
      entry: { date: "2025-06-01", action: "div", qty: 3, price: 0, fee: 5, amount: 13, memo: null, lots: undefined },
    });
    expect(readInvestmentForm(form({ action: "split", qty: "1.5", name: " Total " }), "USD")).toMatchObject({ name: "Total", entry: { qty: 1.5 } });
  });

  it("sends picks only with specific lots, by lot id, leaving out lots given nothing or 0", () => {
    const lotShares = { 9: "2", 4: "1.5", 7: "", 8: "0", 6: "none" };
    expect(lotPicks(form({ lotShares }))).toBeUndefined();
    expect(lotPicks(form({ lotShares, lotMode: "specific" }))).toEqual([
      { lotId: 4, qty: 1.5 },
      { lotId: 9, qty: 2 },
    ]);
    expect(lotPicks(form({ lotShares: { 4: "", 9: " " }, lotMode: "specific" }))).toEqual([]);
  });

  it("knows a security by its symbol in any letter case, never by an empty one", () => {
    const secs = [
      { id: 1, name: "Total Market", symbol: "VTI", type: null },
      { id: 2, name: "Unlisted", symbol: "", type: null },
    ];
    expect(knownSecurity(secs, " vti ")?.id).toBe(1);
    expect(knownSecurity(secs, "")).toBeUndefined();
    expect(knownSecurity(secs, "BND")).toBeUndefined();
  });
});

describe.each(driverFactories)("saving the investment entry form on the $name road", ({ open }) => {
  it("saves a buy at its automatic amount, a typed amount as typed, and a new symbol as a security named after it", async () => {
    const books = await investBooks(open);
    const secs = await listSecurities(books.db);
    await saveInvestmentForm(books.db, books.account, form({ symbol: "vti", qty: "10", price: "12.5", fee: "4.95" }), secs, "USD");
    await saveInvestmentForm(books.db, books.account, form({ symbol: "bnd", qty: "2", price: "70", amount: "150" }), secs, "USD");
    expect(await books.db.query("SELECT security_id, qty, price, amount, fee FROM inv_txns ORDER BY id")).toEqual([
      { security_id: books.security, qty: 10, price: 12.5, amount: 12995, fee: 495 },
      { security_id: books.security + 1, qty: 2, price: 70, amount: 15000, fee: 0 },
    ]);
    expect((await listSecurities(books.db)).map((s) => [s.name, s.symbol])).toEqual([
      ["BND", "BND"],
      ["Total Market", "VTI"],
    ]);
  });

  it("sells first in, first out when every lot input of specific lots is empty, and from the chosen lot otherwise", async () => {
    const books = await investBooks(open);
    const [first, second] = await writeEntries(books, [
      ["2025-01-02", "buy", 10, 10000],
      ["2025-02-03", "buy", 10, 20000],
    ]);
    const secs = await listSecurities(books.db);
    const sale = form({ action: "sell", qty: "4", price: "25", lotMode: "specific" });
    await saveInvestmentForm(books.db, books.account, { ...sale, lotShares: { [first]: "", [second]: "" } }, secs, "USD");
    await saveInvestmentForm(books.db, books.account, { ...sale, lotShares: { [second]: "4" } }, secs, "USD");
    const gains = await realizedGains(books.db, "2025-01-01", "2025-12-31");
    expect(gains.map((g) => [g.lotId, g.qty, g.cost])).toEqual([
      [first, 4, 4000],
      [second, 4, 8000],
    ]);
    expect((await loadHoldings(books.db))[0].lots.map((l) => [l.id, l.qty])).toEqual([
      [first, 6],
      [second, 6],
    ]);
  });

  it("chooses no lots for a sale at average cost, which takes the average cost of every share held", async () => {
    const books = await investBooks(open, "average");
    const [first, second] = await writeEntries(books, [
      ["2025-01-02", "buy", 10, 10000],
      ["2025-02-03", "buy", 10, 20000],
    ]);
    const secs = await listSecurities(books.db);
    const sale = form({ action: "sell", qty: "4", price: "25", lotMode: "specific", lotShares: { [second]: "4" } });
    await saveInvestmentForm(books.db, books.account, sale, secs, "USD", "average");
    expect(await books.db.query("SELECT * FROM lot_picks")).toEqual([]);
    const gains = await realizedGains(books.db, "2025-01-01", "2025-12-31");
    expect(gains.map((g) => [g.lotId, g.qty, g.cost])).toEqual([[first, 4, 6000]]);
  });

  it("asks before a sale of more shares than the account holds on the sale's date, saying what becomes of the shares beyond", async () => {
    const books = await investBooks(open);
    await writeEntries(books, [
      ["2026-01-02", "buy", 200, 200000],
      ["2026-02-01", "sell", 199, 199000],
      ["2026-02-02", "buy", 199, 199000],
      ["2026-03-03", "sell", 20, 30000],
      ["2026-04-01", "buy", 1000, 900000],
    ]);
    const secs = await listSecurities(books.db);
    const sale = (changes: Partial<InvestmentForm>) => form({ action: "sell", date: "2026-03-03", price: "15", ...changes });
    const beyond = "Shares sold beyond that get no cost basis and are left out of capital gains";
    const proceeds = (amount: string) => `; their part of the proceeds, ${amount}, still comes into the account's cash.`;
    const cases: [Partial<InvestmentForm>, string | null][] = [
      [{ qty: "500" }, `You hold 180 shares of VTI on 2026-03-03. ${beyond}${proceeds("$4,800.00")} Sell 500 anyway?`],
      [{ qty: "180" }, null],
      [{ qty: "180.5", symbol: "vti" }, `You hold 180 shares of VTI on 2026-03-03. ${beyond}${proceeds("$7.50")} Sell 180.5 anyway?`],
      [{ qty: "1", date: "2026-01-01" }, `You hold 0 shares of VTI on 2026-01-01. ${beyond}${proceeds("$15.00")} Sell 1 anyway?`],
      [{ qty: "2", date: "2026-02-01" }, `You hold 1 share of VTI on 2026-02-01. ${beyond}${proceeds("$15.00")} Sell 2 anyway?`],
      [{ qty: "1", symbol: "NEW" }, `You hold 0 shares of NEW on 2026-03-03. ${beyond}${proceeds("$15.00")} Sell 1 anyway?`],
      // A typed amount is the sale's; without one or a price the proceeds are nothing.
      [{ qty: "500", amount: "1,000" }, `You hold 180 shares of VTI on 2026-03-03. ${beyond}${proceeds("$640.00")} Sell 500 anyway?`],
      [{ qty: "500", price: "" }, `You hold 180 shares of VTI on 2026-03-03. ${beyond}. Sell 500 anyway?`],
      [{ qty: "500", date: "2026-04-01" }, null],
      [{ qty: "500", action: "buy" }, null],
      [{ qty: "500", date: "" }, null],
    ];
    for (const [changes, question] of cases) {
      expect([changes, await oversellQuestion(books.db, books.account, sale(changes), secs, "USD")]).toEqual([changes, question]);
    }
  });

  it("asks about and offers the lots of the security the save will use, one known only by its name too", async () => {
    const books = await investBooks(open);
    // As a QIF without symbols leaves it: 10 shares of "Acme Fund" for 100.00.
    const acme = await ensureSecurity(books.db, { name: "Acme Fund" });
    await saveInvestmentTxn(books.db, { accountId: books.account, date: "2024-01-02", action: "buy", securityId: acme, qty: 10, amount: 10000 });
    const secs = await listSecurities(books.db);
    const sale = (changes: Partial<InvestmentForm>) => form({ action: "sell", date: "2024-06-01", qty: "5", price: "12", ...changes });
    const cases: [Partial<InvestmentForm>, number | null, string | null][] = [
      [{ symbol: "acme", name: "Acme Fund" }, acme, null],
      [{ symbol: " ACME ", name: "acme fund " }, acme, null],
      [{ symbol: "vti", name: "Acme Fund" }, books.security, "You hold 0 shares of VTI on 2024-06-01."],
      // Without the name the save makes a new security ACME, which holds nothing.
      [{ symbol: "acme", name: "" }, null, "You hold 0 shares of ACME on 2024-06-01."],
      [{ symbol: "", name: "Acme Fund" }, null, null],
      // A direction control typed in a symbol would turn the question around ("Sell 12" read "21").
      [{ symbol: "acme\u202e", name: "Acme Fund" }, acme, null],
      [{ symbol: "AB\u202e", name: "" }, null, "You hold 0 shares of AB on 2024-06-01."],
    ];
    for (const [changes, security, asked] of cases) {
      const question = await oversellQuestion(books.db, books.account, sale(changes), secs, "USD");
      expect([changes, await formSecurityId(books.db, sale(changes), secs), question?.split(" Shares")[0] ?? null]).toEqual([changes, security, asked]);
    }
    expect(await listSecurities(books.db)).toEqual(secs);

    await saveInvestmentForm(books.db, books.account, sale({ symbol: "acme", name: "Acme Fund" }), secs, "USD");
    const gains = await realizedGains(books.db, "2024-01-01", "2024-12-31");
    expect(gains.map((g) => [g.securityId, g.qty, g.cost, g.gain])).toEqual([[acme, 5, 5000, 1000]]);
    expect((await listSecurities(books.db)).map((s) => [s.name, s.symbol])).toEqual([
      ["Acme Fund", "ACME"],
      ["Total Market", "VTI"],
    ]);
  });
});
