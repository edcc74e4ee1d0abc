import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { setFxRate } from "../core/fx";
import { driverFactories } from "../platform/testSupport";
import type { InvAction } from "../investments/invTxns";
import { investBooks, writeEntries, type CaseEntry } from "../investments/investTestBooks";
import { saveInvestmentTxn } from "../investments/investmentTxns";
import { ensureSecurity } from "../investments/securities";
import { capitalGainsReport, type GainsReport, washSaleNote } from "./capitalGains";
import { form8949Csv } from "./form8949Csv";
import { openBooks } from "./testBooks";

/**
 * Worked by hand. Brokerage (USD, first in first out): VTI lots of 10 sh on 2023-03-15 for 1,000.00,
 * 10 sh on 2024-01-10 for 1,500.00 and 5 sh on 2024-02-01 for 600.00; Acme Fund (no symbol) 4 sh
 * bought on 2024-06-01 for 400.00. Euro broker (EUR): 10 SAP bought on 2022-06-01 for 1,000.00 EUR,
 * before the first rate (1.05 from 2023), sold on 2024-05-02 at 1.10. IRA: 2 VTI on 2024-04-10.
 */
async function gainsBooks(open: Parameters<typeof openBooks>[0]) {
  const db = await openBooks(open);
  const brokerage = await createAccount(db, { name: "Brokerage", type: "investment" });
  const euro = await createAccount(db, { name: "Euro broker", type: "investment", currency: "EUR" });
  const ira = await createAccount(db, { name: "IRA", type: "investment" });
  const vti = await ensureSecurity(db, { symbol: "VTI", name: "Total Market" });
  const sap = await ensureSecurity(db, { symbol: "SAP", name: "SAP" });
  const acme = await ensureSecurity(db, { name: "Acme Fund" });
  await setFxRate(db, "EUR", "2023-01-01", 1.05);
  await setFxRate(db, "EUR", "2024-05-01", 1.1);
  const entries: [number, string, InvAction, number, number, number][] = [
    [brokerage, "2023-03-15", "buy", vti, 10, 100000],
    [brokerage, "2024-01-10", "buy", vti, 10, 150000],
    [brokerage, "2024-02-01", "buy", vti, 5, 60000],
    // On the first lot's anniversary: short-term; 500.00 of its cost.
    [brokerage, "2024-03-15", "sell", vti, 5, 70000],
    // The day after: the rest of the first lot long-term (650.00 − 500.00), 3 sh of the second short
    // at 390.00 − 450.00; the IRA's 2 sh within 30 days disallow 2/3 of that loss.
    [brokerage, "2024-03-16", "sell", vti, 8, 104000],
    [ira, "2024-04-10", "buy", vti, 2, 20000],
    [euro, "2022-06-01", "buy", sap, 10, 100000],
    [euro, "2024-05-02", "sell", sap, 10, 120000],
    // A loss whose only purchase in the window is the lot it sold: no wash sale.
    [brokerage, "2024-06-01", "buy", acme, 4, 40000],
    [brokerage, "2024-06-20", "sell", acme, 4, 30000],
    // 7 sh of the second lot (all of its 1,050.00 left) and 3 of the third (360.00): one sale, two dates.
    [brokerage, "2024-09-03", "sell", vti, 10, 140000],
  ];
  for (const [accountId, date, action, securityId, qty, amount] of entries) await saveInvestmentTxn(db, { accountId, date, action, securityId, qty, amount });
  return { db, brokerage };
}

const lines = (r: GainsReport) =>
  r.rows.map((l) => [l.term, l.description, l.acquired, l.sold, l.proceedsBase, l.costBase, l.code, l.adjustmentBase, l.reportableBase, l.account]);

const totals = (proceeds: number, cost: number, count: number, adjustment: number, reportable: number, washSales: number) => ({
  proceeds,
  cost,
  gain: proceeds - cost,
  count,
  adjustment,
  reportable,
  washSales,
});

describe.each(driverFactories)("capital gains on the $name road", ({ open }) => {
  it("reports a year's sales by lot, short before long, with the wash-sale estimate and a foreign sale", async () => {
    const { db } = await gainsBooks(open);
    const r = await capitalGainsReport(db, "2024-01-01", "2024-12-31");
    expect([r.from, r.to, r.base, r.group, r.missingFx]).toEqual(["2024-01-01", "2024-12-31", "USD", "lot", []]);
    expect(lines(r)).toEqual([
      ["short", "5 sh VTI (Total Market)", "2023-03-15", "2024-03-15", 70000, 50000, "", 0, 20000, "Brokerage"],
      ["short", "3 sh VTI (Total Market)", "2024-01-10", "2024-03-16", 39000, 45000, "W", 4000, -2000, "Brokerage"],
      ["short", "4 sh Acme Fund", "2024-06-01", "2024-06-20", 30000, 40000, "", 0, -10000, "Brokerage"],
      ["short", "7 sh VTI (Total Market)", "2024-01-10", "2024-09-03", 98000, 105000, "", 0, -7000, "Brokerage"],
      ["short", "3 sh VTI (Total Market)", "2024-02-01", "2024-09-03", 42000, 36000, "", 0, 6000, "Brokerage"],
      ["long", "5 sh VTI (Total Market)", "2023-03-15", "2024-03-16", 65000, 50000, "", 0, 15000, "Brokerage"],
      ["long", "10 sh SAP", "2022-06-01", "2024-05-02", 132000, 105000, "", 0, 27000, "Euro broker"],
    ]);
    expect(r.rows[1]).toMatchObject({ qty: 3, proceeds: 39000, cost: 45000, gain: -6000, adjustment: 4000, note: washSaleNote });
    expect(r.rows[6]).toMatchObject({ currency: "EUR", proceeds: 120000, cost: 100000, gain: 20000, gainBase: 27000, note: null });
    expect(r.short).toEqual(totals(279000, 276000, 5, 4000, 7000, 1));
    expect(r.long).toEqual(totals(197000, 155000, 2, 0, 42000, 0));
    expect(r.total).toEqual(totals(476000, 431000, 7, 4000, 49000, 1));
    expect(r.bySecurity.map((s) => [s.symbol, s.name, s.short, s.long, s.total])).toEqual([
      [null, "Acme Fund", -10000, 0, -10000],
      ["SAP", "SAP", 0, 27000, 27000],
      ["VTI", "Total Market", 17000, 15000, 32000],
    ]);

    expect(form8949Csv(r)).toBe(
      [
        "Part,Term,(a) Description of property,(b) Date acquired,(c) Date sold or disposed of,(d) Proceeds (USD),(e) Cost or other basis (USD),(f) Code,(g) Adjustment,(h) Gain or (loss) (USD),Account,Symbol,Shares,Currency,Proceeds (native),Cost (native),Gain (native),Note",
        "I,Short-term,5 sh VTI (Total Market),03/15/2023,03/15/2024,700.00,500.00,,,200.00,Brokerage,VTI,5,USD,700.00,500.00,200.00,",
        `I,Short-term,3 sh VTI (Total Market),01/10/2024,03/16/2024,390.00,450.00,W,40.00,-20.00,Brokerage,VTI,3,USD,390.00,450.00,-60.00,${washSaleNote}`,
        "I,Short-term,4 sh Acme Fund,06/01/2024,06/20/2024,300.00,400.00,,,-100.00,Brokerage,,4,USD,300.00,400.00,-100.00,",
        "I,Short-term,7 sh VTI (Total Market),01/10/2024,09/03/2024,980.00,1050.00,,,-70.00,Brokerage,VTI,7,USD,980.00,1050.00,-70.00,",
        "I,Short-term,3 sh VTI (Total Market),02/01/2024,09/03/2024,420.00,360.00,,,60.00,Brokerage,VTI,3,USD,420.00,360.00,60.00,",
        ",Total short-term,,,,2790.00,2760.00,,40.00,70.00,,,,,,,,",
        "II,Long-term,5 sh VTI (Total Market),03/15/2023,03/16/2024,650.00,500.00,,,150.00,Brokerage,VTI,5,USD,650.00,500.00,150.00,",
        "II,Long-term,10 sh SAP,06/01/2022,05/02/2024,1320.00,1050.00,,,270.00,Euro broker,SAP,10,EUR,1200.00,1000.00,200.00,",
        ",Total long-term,,,,1970.00,1550.00,,,420.00,,,,,,,,",
        ",Net capital gain (loss),,,,4760.00,4310.00,,40.00,490.00,,,,,,,,",
        "",
      ].join("\r\n"),
    );
  });

  it("groups by sale and term, and sees replacements in other accounts when narrowed to one", async () => {
    const { db, brokerage } = await gainsBooks(open);
    const r = await capitalGainsReport(db, "2024-01-01", "2024-12-31", { group: "sale", accountId: brokerage });
    expect(lines(r)).toEqual([
      ["short", "5 sh VTI (Total Market)", "2023-03-15", "2024-03-15", 70000, 50000, "", 0, 20000, "Brokerage"],
      ["short", "3 sh VTI (Total Market)", "2024-01-10", "2024-03-16", 39000, 45000, "W", 4000, -2000, "Brokerage"],
      ["short", "4 sh Acme Fund", "2024-06-01", "2024-06-20", 30000, 40000, "", 0, -10000, "Brokerage"],
      ["short", "10 sh VTI (Total Market)", "VARIOUS", "2024-09-03", 140000, 141000, "", 0, -1000, "Brokerage"],
      ["long", "5 sh VTI (Total Market)", "2023-03-15", "2024-03-16", 65000, 50000, "", 0, 15000, "Brokerage"],
    ]);
    expect(form8949Csv(r).split("\r\n")[4]).toBe(
      "I,Short-term,10 sh VTI (Total Market),VARIOUS,09/03/2024,1400.00,1410.00,,,-10.00,Brokerage,VTI,10,USD,1400.00,1410.00,-10.00,",
    );

    const quiet = await capitalGainsReport(db, "2025-01-01", "2025-12-31");
    expect(quiet.rows).toEqual([]);
    expect(form8949Csv(quiet).split("\r\n").slice(1)).toEqual([
      ",Total short-term,,,,0.00,0.00,,,0.00,,,,,,,,",
      ",Total long-term,,,,0.00,0.00,,,0.00,,,,,,,,",
      ",Net capital gain (loss),,,,0.00,0.00,,,0.00,,,,,,,,",
      "",
    ]);
    await expect(capitalGainsReport(db, "1900-01-01", "2024-12-31")).rejects.toThrow("A report period can span at most 100 years");
  });

  // One account, VTI: entry 0 buys 10 sh for 1,000.00 on 2024-01-02; each case adds its entries.
  const washCases: [string, CaseEntry[], [string, string, number, number][]][] = [
    ["a purchase 30 days after a loss disallows all of it", [["2024-06-30", "sell", 10, 80000], ["2024-07-30", "buy", 10, 90000]], [["2024-06-30", "W", 20000, 0]]],
    ["31 days after, none", [["2024-06-30", "sell", 10, 80000], ["2024-07-31", "buy", 10, 90000]], [["2024-06-30", "", 0, -20000]]],
    ["30 days before counts", [["2024-05-31", "buy", 10, 90000], ["2024-06-30", "sell", 10, 80000]], [["2024-06-30", "W", 20000, 0]]],
    ["4 replacement shares of 10 disallow 4/10", [["2024-06-30", "sell", 10, 80000], ["2024-07-10", "buy", 4, 40000]], [["2024-06-30", "W", 8000, -12000]]],
    ["shares moved in are no purchase", [["2024-06-30", "sell", 10, 80000], ["2024-07-10", "shrsin", 10, 90000]], [["2024-06-30", "", 0, -20000]]],
    [
      "one purchase serves the earlier of two losses",
      [["2024-01-02", "buy", 10, 100000], ["2024-06-30", "sell", 10, 80000], ["2024-07-05", "sell", 10, 70000], ["2024-07-10", "buy", 10, 90000]],
      [["2024-06-30", "W", 20000, 0], ["2024-07-05", "", 0, -30000]],
    ],
    // Shares are compared as of the sale: 400.00 lost on the 20 sh that entry 0 became.
    [
      "10 bought before a 2-for-1 split are 20 replacement shares",
      [["2024-05-20", "buy", 10, 50000], ["2024-05-25", "split", 2, 0], ["2024-06-01", "sell", 20, 60000]],
      [["2024-06-01", "W", 40000, 0]],
    ],
    [
      "4 bought before a 1-for-2 split are 2 of the 5 sold",
      [["2024-05-20", "buy", 4, 20000], ["2024-05-25", "split", 0.5, 0], ["2024-06-01", "sell", 5, 30000]],
      [["2024-06-01", "W", 28000, -42000]],
    ],
    [
      "10 bought after a 2-for-1 split are 5 of the 10 sold",
      [["2024-06-30", "sell", 10, 80000], ["2024-07-05", "split", 2, 0], ["2024-07-10", "buy", 10, 90000]],
      [["2024-06-30", "W", 10000, -10000]],
    ],
    [
      "5 bought after a 1-for-2 split are the 10 sold",
      [["2024-06-30", "sell", 10, 80000], ["2024-07-05", "split", 0.5, 0], ["2024-07-10", "buy", 5, 45000]],
      [["2024-06-30", "W", 20000, 0]],
    ],
  ];

  it.each(washCases)("%s", async (_, entries, expected) => {
    const books = await investBooks(open);
    await writeEntries(books, [["2024-01-02", "buy", 10, 100000], ...entries]);
    const r = await capitalGainsReport(books.db, "2024-01-01", "2024-12-31");
    expect(r.rows.map((l) => [l.sold, l.code, l.adjustmentBase, l.reportableBase])).toEqual(expected);
  });

  it("describes a return of capital as 0 shares with its note", async () => {
    const books = await investBooks(open);
    await writeEntries(books, [["2024-01-02", "buy", 10, 1000], ["2024-03-01", "retcap", 0, 5000]]);
    const [line] = (await capitalGainsReport(books.db, "2024-01-01", "2024-12-31")).rows;
    expect(line).toMatchObject({ description: "0 sh VTI (Total Market)", qty: 0, cost: 0, gain: 4000, note: "Return of capital in excess of basis" });
  });
});
